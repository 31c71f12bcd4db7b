// The list view's notifications as a user's clicks and keys and the owner's calls give them,
// in Windows' order: selection changes asked and told per item, clicks after the selection,
// focus, insertion and the two ways of deleting all items.
#include "listview_harness.h"

#include <gtest/gtest.h>

using namespace listview_test;
using namespace winplat::testing;

namespace {

// The numbers in the expected lines are item states, where LVIS_FOCUSED is 1 and LVIS_SELECTED is
// 2. So 0->3 gains both and 3->1 loses only the selection. Each check takes the lines gathered
// since the last Take, so their order within one user action is part of what is tested.
TEST(ListViewNotify, ClicksSelectThenReportTheCell) {
  ListHost host;
  HWND list = host.list();
  ASSERT_TRUE(ClickListCell(list, 1, 1));
  EXPECT_EQ(host.Take(), (Lines{"SETFOCUS", "CHANGING 1 0->3", "CHANGED 1 0->3", "CLICK 1,1"}));
  ASSERT_TRUE(ClickListCell(list, 2, 0));
  // The old row gives up both bits before the new row gains them, and each row is asked (CHANGING)
  // before it is told (CHANGED).
  EXPECT_EQ(host.Take(), (Lines{"CHANGING 1 3->0", "CHANGED 1 3->0", "CHANGING 2 0->3",
                                "CHANGED 2 0->3", "CLICK 2,0"}));
  // The same row again changes nothing; a click below the rows drops the selection, keeps
  // the focus and still reports the column.
  ASSERT_TRUE(ClickListCell(list, 2, 2));
  EXPECT_EQ(host.Take(), (Lines{"CLICK 2,2"}));
  RECT last{};
  // LVM_GETITEMRECT reads from left which part of the item is wanted and then overwrites the same
  // rectangle with the answer, so this must be set before the call.
  last.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
  // Row 3 is the last row, so ten pixels under its bottom is empty space. The row is therefore
  // reported as -1, while x 30 still falls in column 0.
  ClickAt(list, {30, last.bottom + 10});
  EXPECT_EQ(host.Take(), (Lines{"CHANGING 2 3->1", "CHANGED 2 3->1", "CLICK -1,0"}));
  EXPECT_EQ(ListSelectedRows(list), std::vector<int>{});
  // A start of -1 makes the search begin at the first row. Row 2 is found although it is no longer
  // selected.
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
}

TEST(ListViewNotify, TwoClicksStayTwoAndADoubleClickIsOne) {
  ListHost host;
  HWND list = host.list();
  // The last argument is the number of clicks. The second one finds row 0 already in state 3, so
  // it adds a CLICK line but no state change.
  ASSERT_TRUE(ClickListCell(list, 0, 1, 2));
  EXPECT_EQ(host.Take(), (Lines{"SETFOCUS", "CHANGING 0 0->3", "CHANGED 0 0->3", "CLICK 0,1", "CLICK 0,1"}));
  // The first press of a double click selects and reports an ordinary CLICK; the second turns into
  // DBLCLK instead of another CLICK.
  ASSERT_TRUE(DoubleClickListCell(list, 1, 2));
  EXPECT_EQ(host.Take(), (Lines{"CHANGING 0 3->0", "CHANGED 0 3->0", "CHANGING 1 0->3",
                                "CHANGED 1 0->3", "CLICK 1,2", "DBLCLK 1,2"}));
  // A right click moves the selection just as a left click does, and only the closing line
  // differs.
  ASSERT_TRUE(RightClickListCell(list, 3, 0));
  EXPECT_EQ(host.Take(), (Lines{"CHANGING 1 3->0", "CHANGED 1 3->0", "CHANGING 3 0->3",
                                "CHANGED 3 0->3", "RCLICK 3,0"}));
}

TEST(ListViewNotify, CtrlAndShiftSelectSeveralRowsUnlessSingleSelection) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<int> afterCtrl;   // click 0, ctrl-click 2
    std::vector<int> afterShift;  // then shift-click 3
    std::vector<int> afterToggle; // then ctrl-click 2
  };
  // With several rows allowed, ctrl-click 2 adds to row 0 and becomes the anchor, shift-click 3
  // replaces the selection with the range 2 to 3, and ctrl-click 2 takes row 2 out again, leaving
  // 3. With LVS_SINGLESEL each click simply replaces the selection, whatever the modifier.
  const Case cases[] = {
      {"several", LVS_REPORT, {0, 2}, {2, 3}, {3}},
      {"single", LVS_REPORT | LVS_SINGLESEL, {2}, {3}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListSpec spec;
    spec.style = c.style;
    ListHost host(spec);
    HWND list = host.list();
    ASSERT_TRUE(ClickListCell(list, 0, 0));
    ASSERT_TRUE(ClickListCell(list, 2, 1, 1, MK_CONTROL));
    EXPECT_EQ(ListSelectedRows(list), c.afterCtrl);
    ASSERT_TRUE(ClickListCell(list, 3, 1, 1, MK_SHIFT));
    EXPECT_EQ(ListSelectedRows(list), c.afterShift);
    ASSERT_TRUE(ClickListCell(list, 2, 1, 1, MK_CONTROL));
    EXPECT_EQ(ListSelectedRows(list), c.afterToggle);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), static_cast<LRESULT>(c.afterToggle.size()));
    // Focus follows the last click even when that click deselected the row: in the first case row
    // 2 ends up focused but not selected.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
  }
}

TEST(ListViewNotify, KeysMoveFocusAndSelection) {
  ListHost host;
  HWND list = host.list();
  ASSERT_TRUE(ClickListCell(list, 0, 0));
  host.Take();
  // With this set the expected lines also hold KEY and the virtual-key code: 40 for VK_DOWN, 36
  // for VK_HOME and 38 for VK_UP.
  Notes::Get().keys = true;
  SendKey(VK_DOWN);
  EXPECT_EQ(host.Take(), (Lines{"KEY 40", "CHANGING 0 3->0", "CHANGED 0 3->0", "CHANGING 1 0->3",
                                "CHANGED 1 0->3"}));
  // End goes to row 3 and Up back to row 2. Their lines are discarded, and the selection alone
  // shows where the next keys start from.
  SendKey(VK_END);
  SendKey(VK_UP);
  host.Take();
  EXPECT_EQ(ListSelectedRows(list), std::vector<int>{2});
  SendKey(VK_HOME);
  SendKey(VK_UP);  // nothing above the first row
  EXPECT_EQ(host.Take(), (Lines{"KEY 36", "CHANGING 2 3->0", "CHANGED 2 3->0", "CHANGING 0 0->3",
                                "CHANGED 0 0->3", "KEY 38"}));
  // Focus leaving the list and coming back.
  Click(host.other());
  EXPECT_EQ(host.Take(), (Lines{"KILLFOCUS"}));
}

TEST(ListViewNotify, OwnerCallsTellInsertDeleteAndStateChanges) {
  ListHost host;
  HWND list = host.list();
  // Index 4 is one past the rows 0 to 3, so the new row goes to the end.
  host.AddRow(4, 3);
  EXPECT_EQ(host.Take(), (Lines{"INSERT 4"}));
  LVITEMW state{};
  state.state = LVIS_SELECTED;
  // Only bits in the mask are changed, so the focus bit stays as it was. The LVM_GETITEMSTATE
  // check below relies on this: no row was clicked, so the answer is LVIS_SELECTED alone.
  state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(host.Take().size(), 10u);  // each of five rows asked and told
  EXPECT_EQ(ListSelectedRows(list), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
  // Later rows move up by one, so the former row 2 is now found at index 1 with both its text and
  // its own lParam, 102.
  SendMessageW(list, LVM_DELETEITEM, 1, 0);
  EXPECT_EQ(host.Take(), (Lines{"DELETE 1"}));
  EXPECT_EQ(ListCellText(list, 1, 0), u"row 2");
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = 1;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.lParam, 102);
}

// The answer to the delete-all notification decides only whether the items are told one by one.
// They are removed either way, as the row count of 0 shows for both cases.
TEST(ListViewNotify, DeleteAllTellsOnceThenEachItemUnlessAnsweredTrue) {
  struct Case {
    bool answer;
    Lines expected;
  };
  const Case cases[] = {
      {false, {"DELETEALL -1", "DELETE 0", "DELETE 1", "DELETE 2", "DELETE 3"}},
      {true, {"DELETEALL -1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ListHost host;
    // Must be set before the message is sent, because the owner is asked while LVM_DELETEALLITEMS
    // runs.
    Notes::Get().deleteAllAnswer = c.answer;
    EXPECT_TRUE(SendMessageW(host.list(), LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(host.Take(), c.expected);
    EXPECT_EQ(ListRowCount(host.list()), 0);
    // The list is usable afterwards.
    host.AddRow(0, 3);
    EXPECT_EQ(host.Take(), (Lines{"INSERT 0"}));
    EXPECT_EQ(ListCellText(host.list(), 0, 2), u"0.2");
  }
}

}  // namespace
