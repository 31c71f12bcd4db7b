/*
 * Tests the bookkeeping behind an editable list control: which rows and columns may be edited,
 * which option texts the editor offers, and when that state is dropped. The fixture creates a host
 * window with a real list as its child, and a helper fills it with columns and rows. A table of
 * cases then calls the control as its owner would and compares the resulting flags, option count
 * and editor kind. Further tests cover ownership of the option texts, deletion notices to the
 * parent and cleanup on destruction. Columns and rows must exist before the first marking, because
 * the flags take their size from them.
 */
#include "editable_list_ctrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winplat_testing/machine.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;

// Shared by the list's creation and the host's message map; with different numbers the deletions
// would not be counted.
constexpr UINT kListId = 1002;

// The list's parent, as the dialog is: it reflects the list's notifications back to it and
// counts the per-item deletions the list still reports.
class Host : public CWnd {
 public:
  // Adds up over the life of the host, which is new for each test.
  int deletedItems = 0;

 protected:
  afx_msg void OnDeleteItem(NMHDR*, LRESULT* result) {
    ++deletedItems;
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Host, CWnd)
  ON_NOTIFY(LVN_DELETEITEM, kListId, &Host::OnDeleteItem)
END_MESSAGE_MAP()

class EditableListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = TEXT("EditableListHost");
    ASSERT_NE(RegisterClassW(&wc), 0);
    ASSERT_TRUE(host_.CreateEx(0, TEXT("EditableListHost"), TEXT("Host"), WS_POPUP, 0, 0, 420, 300,
                               nullptr, nullptr));
    // A fatal assertion leaves only the function it stands in, so the wrapper is needed to stop
    // the setup when NewList fails.
    ASSERT_NO_FATAL_FAILURE(NewList());
  }
  void TearDown() override {
    // The order is fixed: list, host, then class, as Windows does not unregister a class while a
    // window of it exists.
    DropList();
    host_.DestroyWindow();
    UnregisterClassW(TEXT("EditableListHost"), nullptr);
  }

  void DropList() {
    // A test may already have destroyed the window, which leaves the handle null. Otherwise it is
    // destroyed while the object is still complete, so the control's own DestroyWindow runs.
    if (list_ && list_->m_hWnd) list_->DestroyWindow();
    list_.reset();
  }
  void NewList() {
    DropList();
    list_ = std::make_unique<CEditAbleListCtrl>();
    ASSERT_TRUE(
        list_->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 280), &host_, kListId));
  }

  void Fill(int columns, int rows) {
    // Four headings, so a caller may ask for at most four columns.
    const WCHAR* headings[] = {TEXT("Item"), TEXT("Status"), TEXT("Units"), TEXT("Attribute")};
    for (int c = 0; c < columns; ++c) list_->InsertColumn(c, headings[c], LVCFMT_CENTER, 80);
    for (int r = 0; r < rows; ++r) {
      list_->InsertItem(r, TEXT("row"));
      list_->SetItemText(r, 1, TEXT("On"));
    }
  }

  // Collects the flags into a vector so a case can compare count and values at once; without flags
  // it is empty.
  std::vector<int> RowFlags() const {
    std::vector<int> flags;
    for (int r = 0; r < list_->GetRowFlagCount(); ++r) flags.push_back(list_->IsRowEditable(r));
    return flags;
  }
  std::vector<int> ColumnFlags() const {
    std::vector<int> flags;
    for (int c = 0; c < list_->GetColumnFlagCount(); ++c)
      flags.push_back(list_->IsColumnEditable(c));
    return flags;
  }

  // Members are destroyed in reverse order: the list object, then its host, then the machine they
  // run on.
  wt::ScopedMachine machine_;
  Host host_;
  std::unique_ptr<CEditAbleListCtrl> list_;
};

struct FlagCase {
  const char* name;
  // The fill callback lets a case choose when columns and rows appear relative to its other calls.
  std::function<void(CEditAbleListCtrl&, std::function<void(int, int)> fill)> act;
  std::vector<int> rows;     // the row flags afterwards; empty: none exist
  std::vector<int> columns;  // the column flags afterwards
  UINT options;
  int kind;
};

TEST_F(EditableListTest, FlagsAndOptionsFollowTheOwnersCalls) {
  const WCHAR* onOff[] = {TEXT("On"), TEXT("Off")};
  const FlagCase cases[] = {
      {"a fresh list has no flags", [](auto&, auto fill) { fill(4, 3); }, {}, {}, 0, 0},
      {"marking rows makes the flags for the rows and columns there are; column 1 only",
       [](auto& l, auto fill) {
         // The first marking creates three row flags and four column flags; only column 1 is set,
         // however many rows are marked.
         fill(4, 3);
         l.SetItemEditable(0, 1);
         l.SetItemEditable(2, 1);
       },
       {1, 0, 1},
       {0, 1, 0, 0},
       0,
       0},
      {"a row is unmarked again",
       [](auto& l, auto fill) {
         // Unmarking clears the row's flag alone. The flags continue to exist, and column 1
         // remains set.
         fill(4, 2);
         l.SetItemEditable(1, 1);
         l.SetItemEditable(1, 0);
       },
       {0, 0},
       {0, 1, 0, 0},
       0,
       0},
      {"rows outside the flags made are ignored",
       [](auto& l, auto fill) {
         // The flags are made for two rows. The row inserted later has index 2 and no flag, so
         // marking it does nothing, like -1 and 99.
         fill(4, 2);
         l.SetItemEditable(0, 1);
         l.InsertItem(2, TEXT("late"));
         l.SetItemEditable(2, 1);
         l.SetItemEditable(-1, 1);
         l.SetItemEditable(99, 1);
       },
       {1, 0},
       {0, 1, 0, 0},
       0,
       0},
      {"a list of one column has no value column to mark",
       [](auto& l, auto fill) {
         // The row is marked all the same, but the single column flag stays 0.
         fill(1, 1);
         l.SetItemEditable(0, 1);
       },
       {1},
       {0},
       0,
       0},
      {"deleting all items drops the flags, the options stay",
       [&onOff](auto& l, auto fill) {
         fill(4, 3);
         l.SetEditOptions(1, onOff, 2);
         l.SetItemEditable(1, 1);
         l.DeleteAllItems();
       },
       {},
       {},
       2,
       1},
      {"flags made again after deleting all items fit the new rows",
       [](auto& l, auto fill) {
         // The second marking sizes the flags anew: one row, and the four columns that outlived
         // the deletion. Leftover flags would give three rows.
         fill(4, 3);
         l.SetItemEditable(0, 1);
         l.DeleteAllItems();
         l.InsertItem(0, TEXT("new"));
         l.SetItemEditable(0, 1);
       },
       {1},
       {0, 1, 0, 0},
       0,
       0},
      {"kind 0 keeps the options of kind 1",
       [&onOff](auto& l, auto fill) {
         // The editor kind changes to 0 while the two texts stay stored.
         fill(4, 1);
         l.SetEditOptions(1, onOff, 2);
         l.SetEditOptions(0, nullptr, 0);
       },
       {},
       {},
       2,
       0},
      {"reset drops flags and options",
       [&onOff](auto& l, auto fill) {
         // The option count falls to 0, yet the editor kind remains 1.
         fill(4, 2);
         l.SetEditOptions(1, onOff, 2);
         l.SetItemEditable(0, 1);
         EXPECT_EQ(l.ResetEditState(), 1);
       },
       {},
       {},
       0,
       1},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list per case, so no flags, options or columns carry over.
    ASSERT_NO_FATAL_FAILURE(NewList());
    c.act(*list_, [this](int columns, int rows) { Fill(columns, rows); });
    EXPECT_EQ(RowFlags(), c.rows);
    EXPECT_EQ(ColumnFlags(), c.columns);
    EXPECT_EQ(list_->HasEditFlags(), !c.rows.empty());
    EXPECT_EQ(list_->GetOptionCount(), c.options);
    EXPECT_EQ(list_->GetEditorKind(), c.kind);
    // Marking and setting options must not open an editor, so no cell counts as edited.
    EXPECT_EQ(list_->GetEditedRow(), -1);
    EXPECT_EQ(list_->GetEditedColumn(), -1);
    EXPECT_FALSE(list_->IsEditorOpen());
  }
}

TEST_F(EditableListTest, OptionTextsAreTheControlsOwnCopy) {
  WideString first = TEXT("Left"), second = TEXT("Right");
  const WCHAR* texts[] = {first.c_str(), second.c_str()};
  list_->SetEditOptions(1, texts, 2);
  // The pointers handed over refer to these strings. Changing both shows that the control does not
  // read them again.
  first = TEXT("changed");
  second.clear();
  ASSERT_EQ(list_->GetOptionCount(), 2u);
  EXPECT_EQ(list_->GetOptionText(0), TEXT("Left"));
  EXPECT_EQ(list_->GetOptionText(1), TEXT("Right"));
  // A new set replaces the old one whole.
  const WCHAR* one[] = {TEXT("Only")};
  list_->SetEditOptions(1, one, 1);
  ASSERT_EQ(list_->GetOptionCount(), 1u);
  EXPECT_EQ(list_->GetOptionText(0), TEXT("Only"));
}

TEST_F(EditableListTest, DeletingAllItemsStillReportsEachItem) {
  Fill(4, 5);
  list_->SetItemEditable(0, 1);
  EXPECT_TRUE(list_->DeleteAllItems());
  // A list control asks its parent side through LVN_DELETEALLITEMS, and a nonzero answer
  // suppresses the notice per item. Five notices for five rows show that clearing the flags does
  // not suppress them.
  EXPECT_EQ(host_.deletedItems, 5);
  EXPECT_EQ(list_->GetItemCount(), 0);
  EXPECT_FALSE(list_->HasEditFlags());
}

TEST_F(EditableListTest, DestroyWindowFreesTheStateAndTheWindow) {
  const WCHAR* onOff[] = {TEXT("On"), TEXT("Off")};
  Fill(4, 2);
  list_->SetEditOptions(1, onOff, 2);
  list_->SetItemEditable(1, 1);
  // Kept aside because the object's handle is null after the destruction.
  const HWND window = list_->m_hWnd;
  EXPECT_TRUE(list_->DestroyWindow());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(list_->m_hWnd, nullptr);
  EXPECT_FALSE(list_->HasEditFlags());
  EXPECT_EQ(list_->GetOptionCount(), 0u);
}

}  // namespace
