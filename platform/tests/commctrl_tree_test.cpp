// The tree view in the test dialog, driven as a user: the first focus selects the first item,
// keys and clicks move the selection with TVN_SELCHANGING/TVN_SELCHANGED in Windows' order,
// deleting reports each item, and the tree scrolls to the item it selects.
#include "commctrl_support/commctrl_harness.h"

#include <algorithm>
#include <cstring>

using namespace commctrl_test;
using namespace winplat::testing;

namespace {

class Tree : public CommonDialog {
 protected:
  HWND tree() const { return Item(IDC_TREE); }
  std::string SelectedText() {
    for (const auto& item : ReadTreeItems(tree()))
      if (item.selected) return Narrow(item.text);
    return "";
  }
  // Tab from the edit, which has the focus first, over the trackbars and the link.
  void TabIntoTree() {
    for (int i = 0; i < 4; ++i) SendKey(VK_TAB);
    WaitIdle(dialog_);
    ASSERT_EQ(FocusOf(dialog_), tree());
  }
};

TEST_F(Tree, ReadsItemsWithTheirParents) {
  const auto items = ReadTreeItems(tree());
  ASSERT_EQ(items.size(), 13u);
  EXPECT_EQ(SendMessageW(tree(), TVM_GETCOUNT, 0, 0), 13);
  EXPECT_EQ(Narrow(items[1].text), "Card Settings");
  EXPECT_EQ(Narrow(items[2].text), "Card Type Config");
  EXPECT_EQ(items[2].parent, 1);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i != 2) {
      EXPECT_EQ(items[i].parent, -1) << i;
    }
    EXPECT_FALSE(items[i].selected) << i;
  }
}

TEST_F(Tree, FirstFocusSelectsTheFirstItem) {
  TabIntoTree();
  const std::vector<std::string> expected = {
      "1000 TVN_SELCHANGING 0 - 0 > Printer Information 0",
      "1000 TVN_ITEMCHANGED Printer Information selected",
      "1000 TVN_SELCHANGED 0 - 0 > Printer Information 1",
      "1000 NM_SETFOCUS",
  };
  EXPECT_EQ(TakeOf(IDC_TREE), expected);
  EXPECT_EQ(SelectedText(), "Printer Information");

  // A second focus selects nothing new.
  SendKey(VK_TAB);
  SendShiftedKey(VK_TAB);
  EXPECT_EQ(TakeOf(IDC_TREE), (std::vector<std::string>{"1000 NM_KILLFOCUS", "1000 NM_SETFOCUS"}));
}

TEST_F(Tree, KeysMoveTheSelection) {
  TabIntoTree();
  Take();
  struct Case {
    UINT key;
    const char* selected;
    bool changes;
  };
  const Case cases[] = {
      {VK_DOWN, "Card Settings", true},    {VK_DOWN, "Ribbon", true},  // the child is hidden
      {VK_UP, "Card Settings", true},      {VK_RIGHT, "Card Settings", false},  // expands
      {VK_DOWN, "Card Type Config", true}, {VK_LEFT, "Card Settings", true},
      {VK_UP, "Printer Information", true}, {VK_UP, "Printer Information", false},
      {VK_END, "Service", true},            {VK_HOME, "Printer Information", true},
  };
  std::string before = "Printer Information";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("key ") + std::to_string(c.key) + " to " + c.selected);
    SendKey(c.key);
    const auto log = TakeOf(IDC_TREE);
    EXPECT_EQ(SelectedText(), c.selected);
    if (!c.changes) {
      EXPECT_TRUE(log.empty()) << log.front();
      continue;
    }
    const std::vector<std::string> expected = {
        "1000 TVN_SELCHANGING 2 " + before + " 1 > " + c.selected + " 0",
        "1000 TVN_ITEMCHANGED " + before + " unselected",
        "1000 TVN_ITEMCHANGED " + std::string(c.selected) + " selected",
        "1000 TVN_SELCHANGED 2 " + before + " 0 > " + c.selected + " 1",
    };
    EXPECT_EQ(log, expected);
    before = c.selected;
  }
}

TEST_F(Tree, ClickSelectsAfterTheFocusAndTheClick) {
  ASSERT_TRUE(SelectTreeItem(tree(), u"Ribbon"));
  const std::vector<std::string> expected = {
      "1000 TVN_SELCHANGING 0 - 0 > Printer Information 0",
      "1000 TVN_ITEMCHANGED Printer Information selected",
      "1000 TVN_SELCHANGED 0 - 0 > Printer Information 1",
      "1000 NM_SETFOCUS",
      "1000 NM_CLICK",
      "1000 TVN_SELCHANGING 1 Printer Information 1 > Ribbon 0",
      "1000 TVN_ITEMCHANGED Printer Information unselected",
      "1000 TVN_ITEMCHANGED Ribbon selected",
      "1000 TVN_SELCHANGED 1 Printer Information 0 > Ribbon 1",
  };
  EXPECT_EQ(TakeOf(IDC_TREE), expected);
  // A click on the selected item only clicks; a hidden child is shown and selected.
  ASSERT_TRUE(SelectTreeItem(tree(), u"Ribbon"));
  EXPECT_EQ(TakeOf(IDC_TREE), std::vector<std::string>{"1000 NM_CLICK"});
  ASSERT_TRUE(SelectTreeItem(tree(), u"Card Type Config"));
  EXPECT_EQ(SelectedText(), "Card Type Config");
  EXPECT_TRUE(ReadTreeItems(tree())[1].expanded);
  EXPECT_FALSE(SelectTreeItem(tree(), u"No such item"));
}

TEST_F(Tree, SelectingFarDownScrollsTheItemIntoView) {
  TabIntoTree();
  SendKey(VK_END);
  WaitIdle(dialog_);
  const HTREEITEM last = reinterpret_cast<HTREEITEM>(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  RECT r{};
  std::memcpy(&r, &last, sizeof(last));
  ASSERT_TRUE(SendMessageW(tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
  RECT client;
  GetClientRect(tree(), &client);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, client.bottom);
  const HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  const HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
  EXPECT_NE(first, root);
  // The tree's own scroll bar moves the rows back up.
  HWND bar = FindWindowExW(tree(), nullptr, WC_SCROLLBARW, nullptr);
  ASSERT_NE(bar, nullptr);
  RECT b;
  GetClientRect(bar, &b);
  for (int i = 0; i < 20; ++i) ClickAt(bar, {b.right / 2, 3});
  WaitIdle(dialog_);
  EXPECT_EQ(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), reinterpret_cast<LRESULT>(root));
  // A click on the top row still selects what is shown there.
  ASSERT_TRUE(SelectTreeItem(tree(), u"Printer Information"));
}

TEST_F(Tree, DeletingReportsEachItem) {
  ASSERT_TRUE(SelectTreeItem(tree(), u"Card Settings"));
  Take();
  // The selected item goes: the selection moves to the next one first; the child goes before
  // its parent.
  const HTREEITEM cards = reinterpret_cast<HTREEITEM>(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  ASSERT_TRUE(SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(cards)));
  const std::vector<std::string> expected = {
      "1000 TVN_SELCHANGING 0 Card Settings 1 > Ribbon 0",
      "1000 TVN_ITEMCHANGED Card Settings unselected",
      "1000 TVN_ITEMCHANGED Ribbon selected",
      "1000 TVN_SELCHANGED 0 Card Settings 0 > Ribbon 1",
      "1000 TVN_DELETEITEM Card Type Config",
      "1000 TVN_DELETEITEM Card Settings",
  };
  EXPECT_EQ(TakeOf(IDC_TREE), expected);
  EXPECT_EQ(SendMessageW(tree(), TVM_GETCOUNT, 0, 0), 11);
  // A stale handle is refused.
  EXPECT_FALSE(SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(cards)));

  ASSERT_TRUE(SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  const auto log = TakeOf(IDC_TREE);
  EXPECT_EQ(log.size(), 11u);
  EXPECT_TRUE(std::all_of(log.begin(), log.end(), [](const std::string& e) {
    return e.rfind("1000 TVN_DELETEITEM ", 0) == 0;
  }));
  EXPECT_TRUE(ReadTreeItems(tree()).empty());
  EXPECT_EQ(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
}

TEST_F(Tree, ItemsReadAndWrittenByMessage) {
  const HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
  const HTREEITEM second = reinterpret_cast<HTREEITEM>(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(first)));
  const HTREEITEM child = reinterpret_cast<HTREEITEM>(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(second)));
  EXPECT_EQ(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(child)),
            reinterpret_cast<LRESULT>(second));
  EXPECT_EQ(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(second)), 0);

  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
  item.hItem = first;
  item.pszText = const_cast<LPWSTR>(u"Printer");
  item.lParam = 42;
  ASSERT_TRUE(SendMessageW(tree(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // A short buffer gets the text cut and terminated.
  WCHAR buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
  item = {};
  item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
  item.hItem = first;
  item.pszText = buffer;
  item.cchTextMax = 5;
  ASSERT_TRUE(SendMessageW(tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(buffer), u"Prin");
  EXPECT_EQ(item.lParam, 42);

  // TVM_SELECTITEM selects without a user action and says so.
  Take();
  ASSERT_TRUE(SendMessageW(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child)));
  const auto log = TakeOf(IDC_TREE);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "1000 TVN_SELCHANGED 0 - 0 > Card Type Config 1");
  EXPECT_TRUE(ReadTreeItems(tree())[1].expanded);
  EXPECT_EQ(SendMessageW(tree(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(child), TVIS_SELECTED),
            TVIS_SELECTED);
  EXPECT_EQ(SendMessageW(tree(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(first), TVIS_SELECTED), 0);
}

}  // namespace
