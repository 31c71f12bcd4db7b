// Drop-down choices as a user makes them in a dialog of two combo boxes: each opens and
// chooses in its own list, and a list that grew after its first sizing still shows every
// entry it has room for.
#include "dialogs/dialog_harness.h"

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
  ASSERT_TRUE(ChooseComboEntry(Item(IDC_KIND), 2, 2000));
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

}  // namespace
