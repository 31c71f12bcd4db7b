// Service mode of the main dialog behind the printer's password, and the writes of its items.
#include "utility_dialog_fixture.h"

#include "password_dialogs.h"
#include <wide_string.h>

namespace {

using namespace utility_test;

// Listed in tree order, since the test compares entry by entry. Entries 1 and 2 are expected as
// children of entry 0, the others at the top level.
constexpr const WCHAR* kServiceMainItems[] = {TEXT("Print Pos Set"),
                                              TEXT("Front Side Print Pos Set"),
                                              TEXT("Back Side Print Pos Set"),
                                              TEXT("Density Setup"),
                                              TEXT("System Setup"),
                                              TEXT("Head Info"),
                                              TEXT("Option"),
                                              TEXT("Dev Performance"),
                                              TEXT("Clean Record"),
                                              TEXT("Clean Period")};

// The command a password check sends, both when the password is verified and when it is changed.
// Tests compare it whole.
const Bytes kPasswordRead = {0x1D, 0x52, 0x82};
// Expected after an Option write and expected to be absent after a print position write, so the
// tests tell the two endings apart by it.
const Bytes kPostWrite = {0x1D, 0x01, 0x30};
// Expected between a print position write and the read that follows it.
const Bytes kReset = {0x1B, 0x49};

// Gives the BST_ value as a UINT, which is why the expectations cast the constants before
// comparing.
UINT CheckOf(HWND dialog, int id) {
  return wt::ReadControl(wt::FindControl(dialog, id)).check;
}

// The next message box's text, answered with OK; empty when none opened.
WideString AnswerNextBox() {
  // The wait is bounded, so a box that never opens fails the caller's comparison instead of
  // hanging the test. Caption and text come back joined, as in "Error: Input a wrong password...".
  auto box = wt::WaitForMessageBox(WaitMs());
  if (!box) return {};
  wt::AnswerMessageBox(box->hwnd, IDOK);
  return box->caption + TEXT(": ") + box->text;
}

// Runs one dialog through a refused password, Escape, the right password and the return to User
// mode. Each step starts from the state the one before left, so their order matters.
TEST_F(UtilityDialogTest, ServiceModeOpensOnlyWithThePrintersPassword) {
  ASSERT_TRUE(Attach(0));
  ASSERT_TRUE(printer_->SetPassword("246810"));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);

  // A wrong password keeps the dialog open; Escape then leaves the utility in User mode.
  HWND verify = ClickServiceMode(dialog);
  ASSERT_NE(verify, nullptr);
  // Counted before the password is typed, so that CommandsSince gives the traffic of this attempt
  // alone.
  const size_t before = printer_->Commands().size();
  ASSERT_TRUE(TypeInto(verify, CDlgPasswordVerify::kPasswordEditId, TEXT("135790")));
  wt::Click(wt::FindControl(verify, IDOK));
  EXPECT_EQ(AnswerNextBox(), TEXT("Error: Input a wrong password. Input again please !"));
  ASSERT_TRUE(IsWindow(verify));
  SavePicture(verify, "service-password-verify");
  // Escape is sent as a key press and goes to the window with the focus; the click puts the focus
  // in the password box first.
  wt::Click(wt::FindControl(verify, CDlgPasswordVerify::kPasswordEditId));
  wt::SendKey(VK_ESCAPE);
  ASSERT_TRUE(WaitGone(verify, dialog));
  EXPECT_EQ(dialog_->State().UtilityMode, UserMode);
  EXPECT_EQ(CheckOf(dialog, IDC_USER_MODE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(CheckOf(dialog, IDC_SERVICE_MODE), static_cast<UINT>(BST_UNCHECKED));
  // The whole list is compared: one password read and nothing after it. A mode change would have
  // added group reads.
  EXPECT_EQ(CommandsSince(before), std::vector<Bytes>{kPasswordRead}) << "no read starts";
  EXPECT_EQ(wt::ReadTreeItems(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE))[0].text,
            TEXT("Printer Info"));

  const size_t beforeService = printer_->Commands().size();
  ASSERT_TRUE(EnterServiceMode(dialog, TEXT("246810")));
  EXPECT_EQ(dialog_->State().UtilityMode, ServiceMode);
  // The mode change cleared the values: its first read asks for every group, User ones too.
  EXPECT_GE(IndexOf(CommandsSince(beforeService), GroupRead(0x5200)), 0);
  EXPECT_EQ(CheckOf(dialog, IDC_SERVICE_MODE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(CheckOf(dialog, IDC_USER_MODE), static_cast<UINT>(BST_UNCHECKED));
  const std::vector<wt::TreeItemInfo> tree =
      wt::ReadTreeItems(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE));
  ASSERT_EQ(tree.size(), std::size(kServiceMainItems));
  for (size_t i = 0; i < tree.size(); ++i) {
    EXPECT_EQ(tree[i].text, kServiceMainItems[i]);
    // The parent is an index into the same list, with -1 for a top-level item: entry 2 expects 0,
    // entry 3 expects -1.
    EXPECT_EQ(tree[i].parent, i == 1 || i == 2 ? 0 : -1) << i;
  }
  // The parameter list shows the selected main item, so the four names below belong to "Print Pos
  // Set".
  EXPECT_TRUE(tree[0].selected);
  EXPECT_EQ(Column(dialog, 0),
            (std::vector<WideString>{TEXT("Film VTC Print Pos"), TEXT("Film HRZ Print Pos"),
                                         TEXT("Film HRZ Pos Set"), TEXT("Card HRZ Print Pos")}));
  for (const WideString& status : Column(dialog, 1)) EXPECT_NE(status, TEXT(""));
  SavePicture(dialog, "usb-service-print-pos-set");

  // Back to User mode: its tree, and a read of every group again.
  wt::Click(wt::FindControl(dialog, IDC_USER_MODE));
  // The dialog must have handled the click before its new read is waited for.
  ASSERT_TRUE(wt::WaitIdle(dialog, WaitMs()));
  ASSERT_TRUE(WaitForRead(dialog));
  EXPECT_EQ(dialog_->State().UtilityMode, UserMode);
  // The Service tree has ten entries as well, so the count alone does not tell the modes apart;
  // the "Total Count" row checked next belongs to a User mode list.
  EXPECT_EQ(wt::ReadTreeItems(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE)).size(), 10u);
  EXPECT_EQ(CellOf(dialog, TEXT("Total Count"), 1), TEXT("1873"));
}

// A right password is not enough for Service mode: with no valid parameters from the first read,
// the dialog goes back to User mode and reads again.
TEST_F(UtilityDialogTest, ServiceModeAfterAFailedReadFallsBackToUserMode) {
  ASSERT_TRUE(Attach(0));
  // Set before the dialog opens, because its first read starts then. Commands that begin with
  // these four bytes are answered as busy until ClearOverrides, which lets the second read
  // succeed.
  printer_->SetOverride({.prefix = {0x1C, 0x41, 0x4F, 0x00}, .kind = v820sim::OverrideKind::Busy});
  HWND dialog = Open(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(AnswerBoxesUntilRead(dialog), Boxes{TEXT("Error: The printer's interface is busy.")});
  ASSERT_EQ(dialog_->State().ParametersValid, 0);
  printer_->ClearOverrides();

  // The failed read has ended and may have left the event set. Without the reset, WaitForRead
  // could return at once for that old read.
  ResetEvent(dialog_->State().ReadDoneEvent.Get());
  HWND verify = ClickServiceMode(dialog);
  ASSERT_NE(verify, nullptr);
  ASSERT_TRUE(TypeInto(verify, CDlgPasswordVerify::kPasswordEditId, TEXT("000000")));
  wt::Click(wt::FindControl(verify, IDOK));
  ASSERT_TRUE(WaitGone(verify, dialog));
  ASSERT_TRUE(WaitForRead(dialog)) << "User mode reads every group again";
  EXPECT_EQ(dialog_->State().UtilityMode, UserMode);
  EXPECT_EQ(CheckOf(dialog, IDC_USER_MODE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(CheckOf(dialog, IDC_SERVICE_MODE), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_FALSE(Enabled(dialog, IDC_MODIFY));
  EXPECT_EQ(wt::ReadTreeItems(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE))[0].text,
            TEXT("Printer Info"));
  EXPECT_EQ(dialog_->State().ParametersValid, 1);
  EXPECT_EQ(CellOf(dialog, TEXT("Total Count"), 1), TEXT("1873"));
}

// The change dialog opens on top of the verify dialog, which stays open underneath and then takes
// the new password.
TEST_F(UtilityDialogTest, ChangedPasswordIsSentWithItsSumAndThenOpensServiceMode) {
  ASSERT_TRUE(Attach(0));
  ASSERT_TRUE(printer_->SetPassword("123456"));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);

  HWND verify = ClickServiceMode(dialog);
  ASSERT_NE(verify, nullptr);
  wt::ClickAt(wt::FindControl(verify, CDlgPasswordVerify::kChangeLinkId), POINT{12, 6});
  HWND change = wt::WaitForWindow(TEXT("Change Password"), WaitMs());
  ASSERT_NE(change, nullptr);
  ASSERT_TRUE(TypeInto(change, CChangePasswordDlg::kOldEditId, TEXT("123456")));
  ASSERT_TRUE(TypeInto(change, CChangePasswordDlg::kNewEditId, TEXT("654321")));
  ASSERT_TRUE(TypeInto(change, CChangePasswordDlg::kConfirmEditId, TEXT("654321")));
  SavePicture(change, "service-password-change");
  const size_t before = printer_->Commands().size();
  wt::Click(wt::FindControl(change, IDOK));
  ASSERT_TRUE(WaitGone(change, verify));

  // The packet is three leading bytes, the six digits as ASCII, then the 16-bit sum of those nine
  // bytes, low byte first. Here 129 + 309 = 438 = 0x01B6, so it ends with 0xB6, 0x01.
  Bytes write = {0x1D, 0x57, 0x0D, '6', '5', '4', '3', '2', '1'};
  unsigned sum = 0;
  for (uint8_t b : write) sum += b;
  write.push_back(static_cast<uint8_t>(sum));
  write.push_back(static_cast<uint8_t>(sum >> 8));
  // The order counts: the old password is checked against the printer before the new one is
  // written, and nothing else is sent.
  EXPECT_EQ(CommandsSince(before), (std::vector<Bytes>{kPasswordRead, write}));
  EXPECT_EQ(dialog_->State().UtilityMode, UserMode) << "a change verifies nobody";

  ASSERT_TRUE(TypeInto(verify, CDlgPasswordVerify::kPasswordEditId, TEXT("654321")));
  wt::Click(wt::FindControl(verify, IDOK));
  ASSERT_TRUE(WaitGone(verify, dialog));
  ASSERT_TRUE(WaitForRead(dialog));
  EXPECT_EQ(dialog_->State().UtilityMode, ServiceMode);
}

// Tries the two sides of the upper limit: 5.06 is refused before anything is written, 5.05 is
// written, followed by the reset, and read back.
TEST_F(UtilityDialogTest, PrintPositionWriteEndsWithTheResetAndRefusesOutOfRange) {
  ASSERT_TRUE(Attach(0));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(EnterServiceMode(dialog, TEXT("000000")));
  ASSERT_EQ(CellOf(dialog, TEXT("Card HRZ Print Pos"), 2), TEXT("mm"));

  // The edit box takes digits only; a paste (here its text set as a paste leaves it) brings
  // the point.
  HWND edit = OpenEditor(dialog, TEXT("Card HRZ Print Pos"), CEditAbleListCtrl::kEditBoxId);
  ASSERT_NE(edit, nullptr);
  wt::TypeText(TEXT("5.05"));
  ASSERT_TRUE(wt::WaitIdle(edit, WaitMs()));
  EXPECT_EQ(wt::WindowText(edit), TEXT("505"));
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("5.06")));
  size_t before = printer_->Commands().size();
  ASSERT_EQ(
      WriteAndAnswer(dialog),
      Boxes{TEXT("Error: Param \"Card HRZ Print Pos\" out of the range. Input again please!")});
  EXPECT_EQ(IndexOf(CommandsSince(before), {0x1C}), -1);

  edit = OpenEditor(dialog, TEXT("Card HRZ Print Pos"), CEditAbleListCtrl::kEditBoxId);
  ASSERT_NE(edit, nullptr);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("5.05")));
  // Taken again, so that the commands of the refused attempt stay out of the checks below.
  before = printer_->Commands().size();
  ASSERT_EQ(WriteAndAnswer(dialog), Boxes{});
  const std::vector<Bytes> sent = CommandsSince(before);
  // IndexOf takes the start of a command: these four bytes find the whole 40-byte block.
  const int write = IndexOf(sent, {0x1C, 0x77, 0x4D, 0x02});
  ASSERT_GE(write, 0);
  const Bytes& block = sent[static_cast<size_t>(write)];
  ASSERT_EQ(block.size(), 40u);
  // The position travels in hundredths, low byte first: 5.05 mm is 505 = 0x01F9, so bytes 10 and
  // 11 hold 0xF9 and 0x01.
  EXPECT_EQ(block[8 + 2] | block[8 + 3] << 8, 505);
  const int reset = IndexOf(sent, kReset);
  EXPECT_GT(reset, write);
  // IndexOf gives -1 for a command that was not sent, so this also fails when the group is never
  // read back.
  EXPECT_LT(reset, IndexOf(sent, GroupRead(0x4D02))) << "the write ends with the reset";
  EXPECT_EQ(IndexOf(sent, kPostWrite), -1);
  EXPECT_EQ(CellOf(dialog, TEXT("Card HRZ Print Pos"), 1), TEXT("5.05"));
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
}

// The menu radios are hidden; their clicks come as the button's notifications.
TEST_F(UtilityDialogTest, FactorySettingMenuAsksBeforeEveryWrite) {
  ASSERT_TRUE(Attach(0));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(EnterServiceMode(dialog, TEXT("000000")));
  UtilityDialogState& s = dialog_->State();
  // Entering Service mode has already completed a read; the event is cleared before the click is
  // posted so that the wait below is for the menu's own read.
  ResetEvent(s.ReadDoneEvent.Get());
  HWND factory = wt::FindControl(dialog, IDC_FACTORY_SETTING_MENU);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FACTORY_SETTING_MENU, BN_CLICKED),
               reinterpret_cast<LPARAM>(factory));
  ASSERT_TRUE(WaitForRead(dialog)) << "the menu change reads again";
  EXPECT_EQ(s.SettingMenu, FactorySettingMenu);
  EXPECT_EQ(CheckOf(dialog, IDC_FACTORY_SETTING_MENU), static_cast<UINT>(BST_CHECKED));

  HWND edit = OpenEditor(dialog, TEXT("Card HRZ Print Pos"), CEditAbleListCtrl::kEditBoxId);
  ASSERT_NE(edit, nullptr);
  wt::TypeText(TEXT("1"));
  ASSERT_TRUE(wt::WaitIdle(edit, WaitMs()));
  const size_t before = printer_->Commands().size();
  // Done by hand rather than with WriteAndAnswer, because the box has to be examined and
  // cancelled. The returned value lets WriteEnded recognise the end of this very write.
  const int ended = ClickWrite(dialog);
  auto box = wt::WaitForMessageBox(WaitMs());
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, TEXT("Warning"));
  EXPECT_EQ(
      box->text,
      TEXT("Current EDS Type is \"Factory EDS\". If you write printer now, it will change the ")
          TEXT("parameters that used in printer setting restoring. Click \"OK\" to continue, and ")
              TEXT("\"Cancel\" to exit. "));
  // The mask keeps just the bits of the two expected flags, so further flags on the box do not
  // matter.
  EXPECT_EQ(box->flags & (MB_OKCANCEL | MB_ICONWARNING),
            static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
  wt::AnswerMessageBox(box->hwnd, IDCANCEL);
  ASSERT_TRUE(wt::WaitUntil([&] { return WriteEnded(ended); }, WaitMs()));
  ASSERT_TRUE(wt::WaitIdle(dialog, WaitMs()));
  EXPECT_EQ(IndexOf(CommandsSince(before), {0x1C}), -1) << "refused: nothing is sent";

  // Nothing is edited again: the 1 typed earlier outlived the cancelled write and is what this one
  // sends.
  const std::optional<Boxes> boxes = WriteAndAnswer(dialog);
  ASSERT_TRUE(boxes.has_value()) << "the write ended";
  ASSERT_EQ(boxes->size(), 1u);
  EXPECT_TRUE((*boxes)[0].starts_with(TEXT("Warning: Current EDS Type")));
  EXPECT_GE(IndexOf(CommandsSince(before), {0x1C, 0x77, 0x4D, 0x02}), 0);
  EXPECT_EQ(CellOf(dialog, TEXT("Card HRZ Print Pos"), 1), TEXT("1.00"));

  // Back to User mode: the User menu again.
  wt::Click(wt::FindControl(dialog, IDC_USER_MODE));
  ASSERT_TRUE(wt::WaitIdle(dialog, WaitMs()));
  ASSERT_TRUE(WaitForRead(dialog));
  // Leaving Service mode also drops the factory menu, so a later write does not start from it.
  EXPECT_EQ(s.SettingMenu, UserSettingMenu);
  EXPECT_EQ(CheckOf(dialog, IDC_USER_SETTING_MENU), static_cast<UINT>(BST_CHECKED));
  EXPECT_FALSE(Enabled(dialog, IDC_FACTORY_SETTING_MENU));
}

// Unlike a print position, an Option write ends with a mode packet, the post-write command and a
// printer restart, and the group is read again only after those.
TEST_F(UtilityDialogTest, OptionDeviceConnectedEndsWithThePostWriteAndTheRestart) {
  ASSERT_TRUE(Attach(0));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(EnterServiceMode(dialog, TEXT("000000")));
  ASSERT_TRUE(Select(dialog, TEXT("Option")));
  ASSERT_EQ(CellOf(dialog, TEXT("3 In 1 Card Reader"), 1), TEXT("Disconnect"));

  HWND combo = OpenEditor(dialog, TEXT("3 In 1 Card Reader"), CEditAbleListCtrl::kComboBoxId);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(wt::ReadControl(combo).entries,
            (std::vector<WideString>{TEXT("Disconnect"), TEXT("Connect")}));
  ASSERT_TRUE(ChooseOption(combo, TEXT("Connect")));
  const size_t before = printer_->Commands().size();
  // The simulator's count is cumulative, so the test looks for one more than before the write.
  const int restarts = printer_->Restarts();
  ASSERT_EQ(WriteAndAnswer(dialog), Boxes{});

  const std::vector<Bytes> sent = CommandsSince(before);
  const int write = IndexOf(sent, {0x1C, 0x77, 0x4D, 0x04});
  ASSERT_GE(write, 0);
  // The byte holds the position of the choice in the combo box: "Disconnect" is 0, "Connect" is 1.
  EXPECT_EQ(sent[static_cast<size_t>(write)][8 + 2], 1) << "Connect";
  const int postWrite = IndexOf(sent, kPostWrite);
  ASSERT_GT(postWrite, write);
  // The mode packet must come directly before the post-write. The index cannot fall below zero, as
  // postWrite was just shown to be greater than write, itself at least 0.
  EXPECT_EQ(sent[static_cast<size_t>(postWrite) - 1], ModePacket(1));
  EXPECT_EQ(printer_->Restarts(), restarts + 1);
  EXPECT_GT(IndexOf(sent, GroupRead(0x4D04)), postWrite) << "read again after the restart";
  EXPECT_EQ(dialog_->State().transfer.PostWritePending, 0);
  EXPECT_EQ(CellOf(dialog, TEXT("3 In 1 Card Reader"), 1), TEXT("Connect"));
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
}

}  // namespace
