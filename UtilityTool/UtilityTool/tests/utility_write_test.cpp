// Editing values in the main dialog's list and writing them to the simulated printer.
#include "utility_dialog_fixture.h"
#include <wide_string.h>

namespace {

using namespace utility_test;

// Only the first eight bytes of the command. IndexOf finds the longer command by this start, and
// the settings block follows at index 8.
const Bytes kGroupWrite5000 = {0x1C, 0x77, 0x50, 0x00, 0x20, 0x00, 0x00, 0x00};

TEST_F(UtilityDialogTest, BuzzerChosenInItsComboBoxIsWrittenAndReadBack) {
  ASSERT_TRUE(Attach(0));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Select(dialog, TEXT("Printer Setup")));
  // The cell has to start at ON, or choosing OFF below would change nothing and prove nothing.
  ASSERT_EQ(CellOf(dialog, TEXT("Buzzer"), 1), TEXT("ON"));

  HWND combo = OpenEditor(dialog, TEXT("Buzzer"), CEditAbleListCtrl::kComboBoxId);
  ASSERT_NE(combo, nullptr) << "the second click opens the combo box";
  const wt::ControlState shown = wt::ReadControl(combo);
  EXPECT_EQ(shown.entries, (std::vector<WideString>{TEXT("OFF"), TEXT("ON")}));
  // The index counts from 0 in the entries above, so 1 is ON.
  EXPECT_EQ(shown.selection, 1) << "the cell's text is chosen";
  // The list is dropped down just for the picture and closed again before the choice is made.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(wt::WaitIdle(combo, WaitMs()));
  SavePicture(dialog, "usb-printer-setup-buzzer-combo");
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  ASSERT_TRUE(ChooseOption(combo, TEXT("OFF")));

  // Opening the dialog has already sent commands; counting them here keeps them out of what
  // CommandsSince returns.
  const size_t before = printer_->Commands().size();
  ASSERT_EQ(WriteAndAnswer(dialog), Boxes{});
  const std::vector<Bytes> sent = CommandsSince(before);
  const int write = IndexOf(sent, kGroupWrite5000);
  // IndexOf gives -1 when nothing matches, which as a size_t would index far outside the vector.
  ASSERT_GE(write, 0);
  // 8 leading bytes and a 32-byte block; checked first because the next line reads index 9.
  ASSERT_EQ(sent[static_cast<size_t>(write)].size(), 40u);
  EXPECT_EQ(sent[static_cast<size_t>(write)][8 + 1], 0) << "block byte 1: Buzzer OFF";
  EXPECT_GT(IndexOf(sent, GroupRead(0x5000)), write) << "the groups are read again";
  EXPECT_TRUE(printer_->ProtocolErrors().empty());

  EXPECT_EQ(CellOf(dialog, TEXT("Buzzer"), 1), TEXT("OFF"))
      << "hidden " << std::hex << dialog_->State().transfer.HiddenGroupMask;
  EXPECT_EQ(dialog_->State().PrintJobActive, 0);
  EXPECT_TRUE(Enabled(dialog, IDC_WRITE));
  EXPECT_TRUE(Enabled(dialog, IDC_READ));
}

// Tries both sides of the upper limit: 121 is refused with a message and 120 is written.
TEST_F(UtilityDialogTest, TypedValueOutsideItsRangeStopsTheWrite) {
  ASSERT_TRUE(Attach(0));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Select(dialog, TEXT("Printer Setup")));

  HWND edit = OpenEditor(dialog, TEXT("Sleep Mode"), CEditAbleListCtrl::kEditBoxId);
  ASSERT_NE(edit, nullptr);
  // TypeText is given no window, so the edit box must already be open to receive the keys.
  wt::TypeText(TEXT("121"));
  ASSERT_TRUE(wt::WaitIdle(edit, WaitMs()));
  const size_t before = printer_->Commands().size();
  ASSERT_EQ(WriteAndAnswer(dialog),
            Boxes{TEXT("Error: Param \"Sleep Mode\" out of the range. Input again please!")});
  // A single byte matches every command that starts with 0x1C, so this rules out more than the
  // write of group 0x5000.
  EXPECT_EQ(IndexOf(CommandsSince(before), {0x1C}), -1) << "nothing is sent";
  EXPECT_EQ(CellOf(dialog, TEXT("Sleep Mode"), 1), TEXT("121")) << "the list keeps the typed text";
  EXPECT_TRUE(Enabled(dialog, IDC_WRITE));
  EXPECT_EQ(dialog_->State().PrintJobActive, 0);

  // Corrected, the same write goes out.
  edit = OpenEditor(dialog, TEXT("Sleep Mode"), CEditAbleListCtrl::kEditBoxId);
  ASSERT_NE(edit, nullptr);
  wt::TypeText(TEXT("120"));
  ASSERT_TRUE(wt::WaitIdle(edit, WaitMs()));
  // A new mark, so that the search covers the second attempt alone.
  const size_t second = printer_->Commands().size();
  ASSERT_EQ(WriteAndAnswer(dialog), Boxes{});
  const std::vector<Bytes> sent = CommandsSince(second);
  const int write = IndexOf(sent, kGroupWrite5000);
  ASSERT_GE(write, 0);
  // The number travels as one binary byte, not as text: block byte 6 is index 14 of the command.
  EXPECT_EQ(sent[static_cast<size_t>(write)][8 + 6], 120);
  EXPECT_EQ(CellOf(dialog, TEXT("Sleep Mode"), 1), TEXT("120"));
}

}  // namespace
