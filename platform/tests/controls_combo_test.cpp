// Drop-down choices as a user makes them in a dialog of two combo boxes: each opens and
// chooses in its own list, a list that grew after its first sizing still shows every entry
// it has room for, and a list of more entries than rows scrolls with its bar and the wheel.
#include "dialogs/dialog_harness.h"
#include "winplat_testing/pictures.h"

#include <gtest/gtest.h>


using namespace dialog_test;
using namespace winplat::testing;

namespace {

class ComboChoices : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<ModalRun>(IDD_CONTROLS, ControlsProc);
    dialog_ = run_->Wait(u"Controls");
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    if (dialog_ && IsWindow(dialog_)) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
    run_->Join();
    Log::Get().Take();
  }
  HWND Item(int id) { return GetDlgItem(dialog_, id); }

  std::unique_ptr<ModalRun> run_;
  HWND dialog_ = nullptr;
};

TEST_F(ComboChoices, EachComboChoosesInItsOwnList) {
  struct Step {
    int id;
    int index;
    const char16_t* text;
  };
  // Both kinds, in turns, so that the other combo box's hidden list is always about.
  const Step steps[] = {{IDC_FREE, 1, u"Ribbon"}, {IDC_KIND, 2, u"Film"},
                        {IDC_FREE, 0, u"Card"},   {IDC_KIND, 1, u"Ribbon"},
                        {IDC_KIND, 0, u"Card"},   {IDC_FREE, 2, u"Film"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.index);
    SCOPED_TRACE(step.id);
    ASSERT_TRUE(ChooseComboEntry(Item(step.id), step.index));
    EXPECT_EQ(ReadControl(Item(step.id)).text, step.text);
    EXPECT_FALSE(ReadControl(Item(step.id)).dropped);
  }
  // A list the program dropped, the dialog brought to the top since: the test API chooses in
  // it, not in the hidden list of the other combo box.
  SendMessageW(Item(IDC_KIND), CB_SHOWDROPDOWN, TRUE, 0);
  BringWindowToTop(dialog_);
  ASSERT_TRUE(ChooseComboEntry(Item(IDC_KIND), 2));
  EXPECT_EQ(ReadControl(Item(IDC_KIND)).text, u"Film");

  // The list a combo box reports is the one it drops, and no other's.
  COMBOBOXINFO kind{sizeof(COMBOBOXINFO)}, free{sizeof(COMBOBOXINFO)};
  ASSERT_TRUE(GetComboBoxInfo(Item(IDC_KIND), &kind));
  ASSERT_TRUE(GetComboBoxInfo(Item(IDC_FREE), &free));
  EXPECT_EQ(kind.hwndCombo, Item(IDC_KIND));
  EXPECT_NE(kind.hwndList, nullptr);
  EXPECT_NE(kind.hwndList, free.hwndList);
  EXPECT_EQ(kind.hwndItem, nullptr);
  EXPECT_NE(free.hwndItem, nullptr);
  SendMessageW(Item(IDC_FREE), CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(free.hwndList));
  EXPECT_FALSE(IsWindowVisible(kind.hwndList));
  SendMessageW(Item(IDC_FREE), CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboChoices, EntriesAboveTheSelectionAfterTheListGrew) {
  HWND kind = Item(IDC_KIND);
  // The list was sized for the three entries it had when it last dropped.
  ASSERT_TRUE(ChooseComboEntry(kind, 1));
  for (const char16_t* entry : {u"Laminate", u"Pen"})
    SendMessageW(kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SendMessageW(kind, CB_SETCURSEL, 4, 0);
  ASSERT_TRUE(ChooseComboEntry(kind, 0));
  EXPECT_EQ(ReadControl(kind).text, u"Card");

  // The other combo box's list was never dropped: its selection was set while it was small.
  HWND free = Item(IDC_FREE);
  for (const char16_t* entry : {u"Laminate", u"Pen"})
    SendMessageW(free, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SendMessageW(free, CB_SETCURSEL, 4, 0);
  ASSERT_TRUE(ChooseComboEntry(free, 1));
  EXPECT_EQ(ReadControl(free).text, u"Ribbon");
}

TEST_F(ComboChoices, ALongListScrollsWithItsBarAndTheWheel) {
  HWND kind = Item(IDC_KIND), free = Item(IDC_FREE);
  // WS_VSCROLL is the list's: the field keeps its whole width.
  RECT window, client;
  GetWindowRect(kind, &window);
  GetClientRect(kind, &client);
  EXPECT_EQ(client.right, window.right - window.left);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(kind, &info));
  HWND list = info.hwndList;
  // Three entries fit: no bar.
  ASSERT_TRUE(ChooseComboEntry(kind, 2));
  SendMessageW(kind, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
  SendMessageW(kind, CB_SHOWDROPDOWN, FALSE, 0);

  for (HWND combo : {kind, free})
    for (int i = 3; i < 12; ++i) {
      const std::u16string entry = u"Entry " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
  SendMessageW(kind, CB_SETCURSEL, 9, 0);
  // Opened by a click on its arrow, with the focus: the bar, the selection in view.
  ClickAt(kind, {(info.rcButton.left + info.rcButton.right) / 2,
                 (info.rcButton.top + info.rcButton.bottom) / 2});
  ASSERT_TRUE(WaitIdle(dialog_));
  ASSERT_TRUE(ReadControl(kind).dropped);
  ASSERT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
  RECT rows;
  GetClientRect(list, &rows);
  const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const int page = rows.bottom / height;
  ASSERT_GT(page, 1);
  ASSERT_LT(page, 12);
  auto top = [&] { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); };
  EXPECT_LE(top(), 9);
  EXPECT_GT(top() + page, 9);
  EXPECT_TRUE(SaveWindowPng(
      dialog_, winplat::testing::TestPicturePath("combo_scrolled_list.png").string()));

  // The wheel: three rows a notch, up when turned away, down to the last rows.
  const int opened = top();
  TurnWheel(1);
  EXPECT_EQ(top(), std::max(0, opened - 3));
  TurnWheel(-5);
  const int last = 12 - page;
  EXPECT_EQ(top(), last);
  // The bar: the arrows step a row; the thumb, held at the bottom, dragged to the top.
  const int across = GetSystemMetrics(SM_CXVSCROLL);
  const int x = rows.right + across / 2;
  const int arrow = std::min(across, static_cast<int>(rows.bottom) / 2);
  ClickAt(list, {x, arrow / 2});
  EXPECT_EQ(top(), last - 1);
  ClickAt(list, {x, static_cast<int>(rows.bottom) - 1 - arrow / 2});
  EXPECT_EQ(top(), last);
  POINT grip{x, static_cast<int>(rows.bottom) - arrow - 3}, end{x, 0};
  ClientToScreen(list, &grip);
  ClientToScreen(list, &end);
  PressAt(grip);
  MoveTo(end);
  ReleaseAt(end);
  ASSERT_TRUE(WaitIdle(dialog_));
  EXPECT_EQ(top(), 0);
  // The track below the thumb: a page down. Scrolling left the list open and the choice as
  // it was.
  ClickAt(list, {x, static_cast<int>(rows.bottom) - arrow - 3});
  EXPECT_EQ(top(), std::min(page, last));
  EXPECT_TRUE(ReadControl(kind).dropped);
  EXPECT_EQ(ReadControl(kind).selection, 9);
  SendMessageW(kind, CB_SHOWDROPDOWN, FALSE, 0);

  // The test API scrolls to the entry it chooses; a list without WS_VSCROLL has no bar.
  ASSERT_TRUE(ChooseComboEntry(kind, 0));
  EXPECT_EQ(ReadControl(kind).text, u"Card");
  ASSERT_TRUE(ChooseComboEntry(kind, 11));
  EXPECT_EQ(ReadControl(kind).text, u"Entry L");
  COMBOBOXINFO other{};
  other.cbSize = sizeof(other);
  ASSERT_TRUE(GetComboBoxInfo(free, &other));
  SendMessageW(free, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_FALSE(GetWindowLongW(other.hwndList, GWL_STYLE) & WS_VSCROLL);
  SendMessageW(free, CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace
