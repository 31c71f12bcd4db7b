// Customer characters and the maintenance buttons of the main dialog.
#include "customer_characters.h"
#include "maintenance_operations.h"
#include "printer_info_fixture.h"
#include "printercomm/printer_port.h"
#include <wide_string.h>

namespace printer_info_test {
namespace {

// Serves both as the pattern looked up in the printer's command log and as the prefix that
// triggers the busy override.
const Bytes kRestoreUser = {0x1D, 0x02, 0x40};

// The group code goes high byte first: 0x4300 becomes 1C 72 43 00 and four zeros. The same bytes
// are sent by WriteGroup and searched for in the command log.
Bytes GroupRead(uint16_t code) {
  return {0x1C, 0x72, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), 0, 0, 0, 0};
}

class MaintenanceTest : public PrinterInfoTest {
 protected:
  bool Select(HWND dialog, const WCHAR* mainItem) {
    // Reset before the selection, since a signal left from an earlier read would let the wait end
    // before this item's read is done.
    ResetEvent(dialog_->State().ReadDoneEvent.Get());
    if (!wt::SelectTreeItem(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE), mainItem)) return false;
    return WaitForRead(dialog);
  }
  // Returns the second column of the first row whose first column equals the item. A missing row
  // yields a text naming the item, so a failed comparison tells that the row was absent and not
  // that its value was wrong.
  static WideString CellOf(HWND dialog, const WideString& item) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    for (int row = 0; row < wt::ListRowCount(list); ++row)
      if (wt::ListCellText(list, row, 0) == item) return wt::ListCellText(list, row, 1);
    return TEXT("<no row ") + item + TEXT(">");
  }
  // Changes bytes of a group on the printer over a link of the test's own, as another
  // program would, between the dialog's transactions.
  using GroupBytes = std::vector<std::pair<size_t, uint8_t>>;
  ::testing::AssertionResult ChangeGroup(uint16_t code, const GroupBytes& bytes) {
    // Held until the function returns, so the read and the write of WriteGroup form one unit and
    // no transaction of the dialog falls between them.
    const TransactionHold hold(dialog_->State());
    return WriteGroup(code, bytes);
  }

 private:
  // The write packet carries a whole block of 32 bytes, so changing a few of them means reading
  // the block first, patching the copy and sending all of it back. The caller must hold the
  // transaction, as ChangeGroup does.
  static ::testing::AssertionResult WriteGroup(uint16_t code, const GroupBytes& bytes) {
    printercomm::PrinterPort port;
    HANDLE link = nullptr;
    printercomm::PortKind kind{};
    if (!port.OpenByPrinterName(TEXT("V820 TCP"), &link, &kind, 0, printercomm::kNetworkLocate))
      return ::testing::AssertionFailure() << "no link to read the group";
    const Bytes read = GroupRead(code);
    // Room for the 40 bytes expected from the read, 8 of header and 32 of data.
    BYTE reply[64] = {};
    BYTE* replyBuffer = reply;
    DWORD replyLength = sizeof reply;
    const int got = port.Exchange(&link, kind, read.data(), static_cast<DWORD>(read.size()),
                                  &replyBuffer, &replyLength);
    // A reply of another length is an error, because the copy below takes bytes 8 to 39 as the
    // group's block.
    if (got != 40) return ::testing::AssertionFailure() << "the group's read gave " << got;
    // Same header form as the read, with 0x77 in place of 0x72 and 32 as the number of data bytes
    // that follow.
    Bytes write = {0x1C, 0x77, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code),
                   32, 0, 0, 0};
    write.insert(write.end(), reply + 8, reply + 40);
    // Offsets count from the start of the block, so {3, 60} changes packet byte 11. They must stay
    // below 32, as the packet ends after 40 bytes.
    for (auto [at, value] : bytes) write[8 + at] = value;
    if (!port.OpenByPrinterName(TEXT("V820 TCP"), &link, &kind, 0, printercomm::kNetworkLocate))
      return ::testing::AssertionFailure() << "no link to write the group";
    // The exchange takes the addresses of both, so they are set to the full buffer again before
    // the second call.
    replyBuffer = reply;
    replyLength = sizeof reply;
    const int written = port.Exchange(&link, kind, write.data(), static_cast<DWORD>(write.size()),
                                      &replyBuffer, &replyLength);
    // The length of the write's reply is not compared with a fixed number; a positive result
    // counts as success.
    if (written <= 0) return ::testing::AssertionFailure() << "the group's write gave " << written;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(PrinterInfoTest, CustomerCharactersAtStartShowThePrinterRecord) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  EXPECT_EQ(Text(dialog, IDC_CUSTOMER_CHARS), TEXT("V820 ID CARDS"));
  const wt::ControlState placement = wt::ReadControl(wt::FindControl(dialog, IDC_ALIGNMENT));
  EXPECT_EQ(placement.selection, 0) << "Left";
  EXPECT_FALSE(placement.enabled);
  EXPECT_EQ(wt::ReadControl(wt::FindControl(dialog, IDC_SHOW_CHARS)).selection, 1) << "Show";
  // Byte 0 of the record is the show choice, byte 1 the placement and the text starts at byte 2,
  // as the write packet in the next test also shows.
  const CustomerCharactersRecord record = dialog_->Info().Record();
  EXPECT_EQ(record[0], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 2)), "V820 ID CARDS");
  // The characters can be looked at in User mode, but Modify stays disabled until Service mode is
  // entered.
  EXPECT_FALSE(Enabled(dialog, IDC_MODIFY)) << "User mode";
  EXPECT_FALSE(Visible(dialog, IDC_SAVE_CUSTOMER_CHARS));
  EXPECT_FALSE(Visible(dialog, IDC_CANCEL_MODIFY));
  EXPECT_EQ(dialog_->State().transfer.HiddenGroupMask & kCustomerCharactersBit, 0u);
}

TEST_F(PrinterInfoTest, ServiceModeSavesTheCustomerCharactersAndWaitsForTheRestart) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  ASSERT_TRUE(EnterServiceMode(dialog, TEXT("000000")));
  // The button follows the mode change with some delay, so the test waits for it before clicking.
  ASSERT_TRUE(WaitUntil([&] { return Enabled(dialog, IDC_MODIFY); }));

  wt::Click(wt::FindControl(dialog, IDC_MODIFY));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  // In the modify state Save and Cancel are visible in place of Modify, and the two combos accept
  // input.
  EXPECT_FALSE(Visible(dialog, IDC_MODIFY));
  EXPECT_TRUE(Visible(dialog, IDC_SAVE_CUSTOMER_CHARS));
  EXPECT_TRUE(Enabled(dialog, IDC_CANCEL_MODIFY));
  EXPECT_TRUE(Enabled(dialog, IDC_ALIGNMENT));
  EXPECT_TRUE(Enabled(dialog, IDC_SHOW_CHARS));
  HWND edit = wt::FindControl(dialog, IDC_CUSTOMER_CHARS);
  wt::Click(edit);
  // The old text is removed with keys, as a user would: the caret goes to the end and one
  // Backspace is sent for each of the 13 characters.
  wt::SendKeys({VK_END});
  for (size_t i = 0; i < WideString(TEXT("V820 ID CARDS")).size(); ++i) wt::SendKey(VK_BACK);
  wt::TypeText(TEXT("HELLO"));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  ASSERT_EQ(Text(dialog, IDC_CUSTOMER_CHARS), TEXT("HELLO"));
  ASSERT_TRUE(wt::ChooseComboEntry(wt::FindControl(dialog, IDC_ALIGNMENT), TEXT("Center")));
  SavePicture(dialog, "customer-characters-modify");

  // Marks the end of the command log so far. The search below starts here, so packets from the
  // start and the mode change are not taken for the save's.
  const size_t before = printer_->Commands().size();
  // A click lands only on an enabled button, once the alignment's list has closed.
  ASSERT_TRUE(wt::WaitIdle(dialog));
  ASSERT_TRUE(WaitUntil([&] { return Enabled(dialog, IDC_SAVE_CUSTOMER_CHARS); }));
  // Only the write's thread starts and ends meanwhile: the status poll and the pipe server
  // run on, the start's customer-characters read has ended.
  const int ended = dialog_->State().EndedWorkers();
  wt::Click(wt::FindControl(dialog, IDC_SAVE_CUSTOMER_CHARS));
  // The write ends in the view state once the printer answers after its restart, within the
  // restart wait; a failed write says so in a box and stays in the modify state.
  const auto failed = [] { return !wt::OpenMessageBoxes().empty(); };
  // The predicate lets the wait for the restart stop early when an error box shows that the write
  // has failed.
  ASSERT_TRUE(FastThroughRestart(failed));
  const bool writeEnded = WaitUntil(
      [&] { return dialog_->State().EndedWorkers() > ended || failed(); }, kRestartWaitMs);
  // A box is answered before the test fails, and its text goes into the failure message, which
  // explains more than a timed-out wait would.
  if (!wt::OpenMessageBoxes().empty()) FAIL() << "the write failed: " << Utf8(AnswerBox());
  ASSERT_TRUE(writeEnded) << "no write ended; Save is "
                          << (Enabled(dialog, IDC_SAVE_CUSTOMER_CHARS) ? "enabled: not clicked"
                                                                       : "disabled");
  EXPECT_TRUE(WaitUntil([&] { return Visible(dialog, IDC_MODIFY); }));
  EXPECT_EQ(printer_->Restarts(), 1);
  EXPECT_FALSE(Visible(dialog, IDC_SAVE_CUSTOMER_CHARS));
  EXPECT_FALSE(Visible(dialog, IDC_CANCEL_MODIFY));
  EXPECT_FALSE(Enabled(dialog, IDC_ALIGNMENT));
  EXPECT_TRUE(WaitUntil([&] { return Enabled(dialog, IDC_READ); }));
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  EXPECT_TRUE(printer_->ProtocolErrors().empty());

  // Five header bytes, of which 0x1C is the record's length of 28, then show 1, placement 1 and
  // the text. Padding with zeros gives 5 + 28 = 33 bytes.
  Bytes write = {0x1D, 0x57, 0x74, 0x1C, 0x00, 1, 1, 'H', 'E', 'L', 'L', 'O'};
  write.resize(33, 0);
  const std::vector<Bytes> commands = printer_->Commands();
  const std::vector<size_t> at = PositionsOf(commands, {0x1D, 0x57, 0x74}, before);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(commands[at[0]], write);
  // The three packets after the write are read by index below, so they have to exist.
  ASSERT_LT(at[0] + 3, commands.size());
  // The order matters: the record goes out first, then mode packet 1, the command 1D 01 30 and
  // mode packet 2.
  EXPECT_EQ(commands[at[0] + 1], ModePacket(1));
  EXPECT_EQ(commands[at[0] + 2], (Bytes{0x1D, 0x01, 0x30}));
  EXPECT_EQ(commands[at[0] + 3], ModePacket(2));

  // The printer keeps what was sent.
  wt::Click(wt::FindControl(dialog, IDC_REFRESH_CUSTOMER_CHARS));
  // Waits for the end of the read as well as for the record, which must equal one built from the
  // same choices and text.
  ASSERT_TRUE(WaitUntil([&] {
    return dialog_->State().CustomerCharactersRunning == 0 &&
           dialog_->Info().Record() == BuildCustomerCharactersRecord(1, 1, TEXT("HELLO"));
  }));
  SavePicture(dialog, "customer-characters-saved");
}

TEST_F(PrinterInfoTest, CustomerCharactersOverTwentySixBytesAreRefusedBeforeSending) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  ASSERT_TRUE(EnterServiceMode(dialog, TEXT("000000")));
  ASSERT_TRUE(WaitUntil([&] { return Enabled(dialog, IDC_MODIFY); }));
  wt::Click(wt::FindControl(dialog, IDC_MODIFY));
  wt::Click(wt::FindControl(dialog, IDC_CUSTOMER_CHARS));
  // The caret goes to the end so that the typed characters are added to the 13 already there and
  // do not split them.
  wt::SendKeys({VK_END});
  wt::TypeText(TEXT("-0123456789ABC"));  // 13 + 14 = 27 bytes
  ASSERT_TRUE(wt::WaitIdle(dialog));
  ASSERT_EQ(Text(dialog, IDC_CUSTOMER_CHARS).size(), 27u);

  // Commands are counted just before the click, so the check after the box covers this save
  // attempt alone.
  const size_t before = printer_->Commands().size();
  wt::Click(wt::FindControl(dialog, IDC_SAVE_CUSTOMER_CHARS));
  EXPECT_EQ(AnswerBox(),
            TEXT("TLV820 UtilityTool: Length of customer characters can not more than 26"));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_TRUE(Visible(dialog, IDC_SAVE_CUSTOMER_CHARS)) << "still modifying";
  // No write packet may appear: the length is checked before anything goes to the printer, and the
  // dialog keeps the text for correction.
  EXPECT_TRUE(PositionsOf(printer_->Commands(), {0x1D, 0x57, 0x74}, before).empty());

  // Cancel leaves the modify state; the change to User mode leaves it too.
  wt::Click(wt::FindControl(dialog, IDC_CANCEL_MODIFY));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_TRUE(Visible(dialog, IDC_MODIFY));
  EXPECT_FALSE(Visible(dialog, IDC_CANCEL_MODIFY));
  // Modify is entered a second time so that the change of mode, and not Cancel, has to end the
  // state.
  wt::Click(wt::FindControl(dialog, IDC_MODIFY));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  ASSERT_TRUE(Visible(dialog, IDC_CANCEL_MODIFY));
  // Reset before the click, because changing to User mode starts a parameter read that the test
  // waits for.
  ResetEvent(dialog_->State().ReadDoneEvent.Get());
  wt::Click(wt::FindControl(dialog, IDC_USER_MODE));
  ASSERT_TRUE(WaitForRead(dialog));
  EXPECT_TRUE(Visible(dialog, IDC_MODIFY));
  // Modify is visible again but disabled, as User mode does not allow a change.
  EXPECT_FALSE(Enabled(dialog, IDC_MODIFY));
  EXPECT_FALSE(Visible(dialog, IDC_SAVE_CUSTOMER_CHARS));
  EXPECT_FALSE(Enabled(dialog, IDC_SHOW_CHARS));
}

TEST_F(PrinterInfoTest, RefreshShowsAChangedRecordAndLeavesABusyOnesControls) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  const Bytes read = {0x1D, 0x52, 0x74};

  // A placement without an entry leaves the combo without a selection.
  Bytes reply = {0x1D, 0x52, 0x74, 28, 0, 0, 3};
  for (char c : std::string("NEW TEXT")) reply.push_back(static_cast<uint8_t>(c));
  // Pads the reply to the same 33 bytes as a write packet: 5 of header and a record of 28. The
  // record here has show 0 and placement 3.
  reply.resize(33, 0);
  printer_->SetOverride({.prefix = read, .reply = reply});
  wt::Click(wt::FindControl(dialog, IDC_REFRESH_CUSTOMER_CHARS));
  // The running count alone could still be 0 before the read starts. The text differs from the one
  // shown at the start, so it proves that the reply has arrived.
  ASSERT_TRUE(WaitUntil([&] {
    return dialog_->State().CustomerCharactersRunning == 0 &&
           Text(dialog, IDC_CUSTOMER_CHARS) == TEXT("NEW TEXT");
  }));
  // Placement 3 has no entry, while show 0 selects the first entry of its combo.
  EXPECT_EQ(wt::ReadControl(wt::FindControl(dialog, IDC_ALIGNMENT)).selection, -1);
  EXPECT_EQ(wt::ReadControl(wt::FindControl(dialog, IDC_SHOW_CHARS)).selection, 0);

  // The same prefix now gets a busy answer in place of the prepared record.
  printer_->SetOverride({.prefix = read, .kind = v820sim::OverrideKind::Busy});
  ASSERT_TRUE(wt::WaitIdle(dialog));
  wt::Click(wt::FindControl(dialog, IDC_REFRESH_CUSTOMER_CHARS));
  // A busy reply empties the stored record but not the controls, so record and display differ on
  // purpose after this refresh.
  ASSERT_TRUE(WaitUntil([&] {
    return dialog_->State().CustomerCharactersRunning == 0 &&
           dialog_->Info().Record() == CustomerCharactersRecord{};
  }));
  EXPECT_EQ(Text(dialog, IDC_CUSTOMER_CHARS), TEXT("NEW TEXT")) << "the controls stay";
  EXPECT_TRUE(WaitUntil([&] { return Enabled(dialog, IDC_READ); }));
  // A busy customer-characters read is silent; the user sees no box.
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
}

TEST_F(PrinterInfoTest, UnreachablePrinterLeavesTheInitialCustomerCharacters) {
  ASSERT_TRUE(Attach());
  // The printer is known by name, but nothing can be reached at its port, so opening the dialog
  // works and the reads fail.
  wt::AddPrinter({.name = TEXT("V820 Gone"), .port = TEXT("USB009")});
  HWND dialog = Open(TEXT("V820 Gone"));
  ASSERT_NE(dialog, nullptr);
  // Only the parameter read tells of the lost connection.
  ASSERT_TRUE(WaitUntil([&] {
    // Boxes are answered inside the wait, since an open one would keep the read from finishing.
    // Each pass gives a box 100 ms to appear.
    if (auto box = wt::WaitForMessageBox(100)) {
      EXPECT_EQ(box->caption, TEXT("Error"));
      wt::AnswerMessageBox(box->hwnd, IDOK);
    }
    // Both reads must have ended. The time-out of 0 only tests the event and does not block the
    // loop.
    return dialog_->State().CustomerCharactersRunning == 0 &&
           WaitForSingleObject(dialog_->State().ReadDoneEvent.Get(), 0) == WAIT_OBJECT_0;
  }));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  // The failed read leaves the controls at their first values: no text, placement entry 0 and show
  // entry 1.
  EXPECT_EQ(Text(dialog, IDC_CUSTOMER_CHARS), TEXT(""));
  EXPECT_EQ(wt::ReadControl(wt::FindControl(dialog, IDC_ALIGNMENT)).selection, 0);
  EXPECT_EQ(wt::ReadControl(wt::FindControl(dialog, IDC_SHOW_CHARS)).selection, 1);
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  ASSERT_TRUE(WaitForText(dialog, IDC_MAIN_STATUS, TEXT("No Printer")));
  SavePicture(dialog, "printer-info-unreachable");
}

// A record has 28 bytes: two choices, up to 25 bytes of text and a zero at byte 27. The limit
// counts encoded bytes, not characters. After 24 letters a two-byte character would need 26 and is
// left out whole, while after 23 letters it fits exactly.
TEST(CustomerCharactersRecordTest, TextTakesAtMostTwentyFiveBytesOfWholeCharacters) {
  struct Case {
    const WCHAR* text;
    const char* stored;
  };
  const Case cases[] = {
      {TEXT("HELLO"), "HELLO"},
      {TEXT(""), ""},
      {TEXT("ABCDEFGHIJKLMNOPQRSTUVWXY"), "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      // 24 letters and a character of two bytes: the character does not fit whole.
      {TEXT("ABCDEFGHIJKLMNOPQRSTUVWX\u00E9"), "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {TEXT("ABCDEFGHIJKLMNOPQRSTUVW\u00E9"), "ABCDEFGHIJKLMNOPQRSTUVW\xC3\xA9"},
  };
  for (const Case& c : cases) {
    const CustomerCharactersRecord record = BuildCustomerCharactersRecord(1, 2, c.text);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 2);
    // Building the string up to the first zero also shows that a short text is terminated directly
    // after its last byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 2)), c.stored);
    EXPECT_EQ(record[27], 0);
    // Decoding gives back a leading part of the input. Its length comes from the result itself, so
    // the check of the stored bytes above is what fixes how much was kept.
    EXPECT_EQ(CustomerCharactersText(record),
              WideString(c.text).substr(0, CustomerCharactersText(record).size()));
  }
  EXPECT_EQ(BuildCustomerCharactersRecord(-1, -1, TEXT("X"))[0], 0) << "no selection goes out as 0";
  EXPECT_EQ(BuildCustomerCharactersRecord(-1, -1, TEXT("X"))[1], 0);
  // The accented letter takes two bytes here, which is what the two cut-off cases above rely on.
  EXPECT_EQ(ToAnsi(TEXT("\u00E9")), "\xC3\xA9");
}

TEST_F(MaintenanceTest, RestoreAllInUserModePutsTheFactoryValuesBackAndReadsEveryGroup) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  ASSERT_TRUE(Select(dialog, TEXT("Printer Setup")));
  ASSERT_EQ(CellOf(dialog, TEXT("Buzzer")), TEXT("ON"));
  ASSERT_EQ(CellOf(dialog, TEXT("Delay Power Down")), TEXT("30"));

  // Changes the printer behind the dialog's back: offset 1 is the buzzer, offset 3 the power-down
  // delay. The values must differ from the factory ones, or the restore would have nothing to
  // prove.
  ASSERT_TRUE(ChangeGroup(0x5000, {{1, 0}, {3, 60}}));
  ResetEvent(dialog_->State().ReadDoneEvent.Get());
  // The dialog shows the change only after a read of its own, so the list is refreshed and checked
  // before the restore.
  wt::Click(wt::FindControl(dialog, IDC_READ));
  ASSERT_TRUE(WaitForRead(dialog));
  ASSERT_EQ(CellOf(dialog, TEXT("Buzzer")), TEXT("OFF"));
  ASSERT_EQ(CellOf(dialog, TEXT("Delay Power Down")), TEXT("60"));

  const size_t before = printer_->Commands().size();
  // Reset before the click, so the wait below ends with the read that follows the restart and not
  // with the one just made.
  ResetEvent(dialog_->State().ReadDoneEvent.Get());
  wt::Click(wt::FindControl(dialog, IDC_RESTORE_ALL));
  ASSERT_TRUE(FastThroughRestart());
  ASSERT_TRUE(WaitForRead(dialog, kRestartWaitMs));
  EXPECT_EQ(printer_->Restarts(), 1);
  EXPECT_EQ(CellOf(dialog, TEXT("Buzzer")), TEXT("ON"));
  EXPECT_EQ(CellOf(dialog, TEXT("Delay Power Down")), TEXT("30"));
  EXPECT_TRUE(Enabled(dialog, IDC_WRITE));
  EXPECT_TRUE(Enabled(dialog, IDCANCEL));
  EXPECT_TRUE(Enabled(dialog, IDC_RESTORE_ALL));
  EXPECT_TRUE(printer_->ProtocolErrors().empty());

  const std::vector<Bytes> commands = printer_->Commands();
  const std::vector<size_t> restore = PositionsOf(commands, kRestoreUser, before);
  ASSERT_EQ(restore.size(), 1u);
  // At least one command must come between the mark and the restore, so that the packet checked
  // before it belongs to this action.
  ASSERT_GT(restore[0], before);
  ASSERT_LT(restore[0] + 1, commands.size());
  // The restore travels inside a frame: mode packet 1 directly before it and mode packet 2
  // directly after.
  EXPECT_EQ(commands[restore[0] - 1], ModePacket(1));
  EXPECT_EQ(commands[restore[0] + 1], ModePacket(2));
  // User mode sends the 0x40 form of the command only; the 0x45 form must not appear.
  EXPECT_TRUE(PositionsOf(commands, {0x1D, 0x02, 0x45}, before).empty());
  // The read after the restart asks for the groups of every main item, not only the listed.
  EXPECT_FALSE(PositionsOf(commands, GroupRead(0x4300), restore[0]).empty());
  // Neither this group nor 0x4300 is the one changed above, so finding both after the restore
  // shows that the read goes beyond it.
  EXPECT_FALSE(PositionsOf(commands, GroupRead(0x4D05), restore[0]).empty());
  SavePicture(dialog, "restore-all-printer-setup");
}

TEST_F(MaintenanceTest, ClearCleanInfoSendsItsCommandInAFrameAndReadsAgain) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  const size_t before = printer_->Commands().size();
  // The thread starts a read after the restart, and an old signal would end the wait for it too
  // early.
  ResetEvent(dialog_->State().ReadDoneEvent.Get());
  // Its button stays hidden; the thread is started as the button would.
  ASSERT_TRUE(StartWorker(dialog_->SharedState(), &ClearCleanInfoThread));
  ASSERT_TRUE(FastThroughRestart());
  // The wait is as long as a restart may take, since the read cannot begin before the printer
  // answers again.
  ASSERT_TRUE(WaitForRead(dialog, kRestartWaitMs));
  const std::vector<Bytes> commands = printer_->Commands();
  const std::vector<size_t> clear = PositionsOf(commands, {0x1D, 0x02, 0x52}, before);
  ASSERT_EQ(clear.size(), 1u);
  // The same frame as for a restore, with mode packet 1 before the command and mode packet 2 after
  // it.
  EXPECT_EQ(commands[clear[0] - 1], ModePacket(1));
  ASSERT_LT(clear[0] + 1, commands.size());
  EXPECT_EQ(commands[clear[0] + 1], ModePacket(2));
  EXPECT_EQ(printer_->Restarts(), 1);
  EXPECT_TRUE(Enabled(dialog, IDC_WRITE));
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
}

TEST_F(MaintenanceTest, BusyRestoreIsReportedAndStillEndsTheFrame) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  // Only packets that begin with the restore command are answered busy, so the mode packets around
  // it still work as usual.
  printer_->SetOverride({.prefix = kRestoreUser, .kind = v820sim::OverrideKind::Busy});
  const size_t before = printer_->Commands().size();
  wt::Click(wt::FindControl(dialog, IDC_RESTORE_ALL));
  EXPECT_EQ(AnswerBox(), TEXT("Error: The printer's interface is busy."));
  ASSERT_TRUE(WaitUntil([&] { return Enabled(dialog, IDC_RESTORE_ALL); }));
  // With no new read after the failure, Write and Export stay disabled, while Restore and closing
  // the dialog are possible again.
  EXPECT_FALSE(Enabled(dialog, IDC_WRITE));
  EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_CONFIG));
  EXPECT_TRUE(Enabled(dialog, IDCANCEL));
  const std::vector<Bytes> commands = printer_->Commands();
  const std::vector<size_t> restore = PositionsOf(commands, kRestoreUser, before);
  ASSERT_EQ(restore.size(), 1u);
  // Mode packet 2 must follow exactly once even though the restore failed; otherwise the frame
  // would stay open on the printer.
  EXPECT_EQ(PositionsOf(commands, ModePacket(2), restore[0]).size(), 1u);
  EXPECT_EQ(dialog_->State().ParameterReadRunning, 0) << "no read after a busy reply";
}

TEST_F(MaintenanceTest, PrinterThatNeverComesBackIsReported) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  // Set before the click, so the restart that the restore causes is the one that never ends.
  printer_->SetRestartMs(v820sim::kRestartNever);
  wt::Click(wt::FindControl(dialog, IDC_RESTORE_ALL));
  // Once the printer is silent for good every wait of the package ends by its time-out: the
  // clock runs fast through them until the box tells of it.
  ASSERT_TRUE(WaitUntil([&] { return printer_->Restarting(); }));
  constexpr double kSilentScale = 50;
  SetClockScale(kSilentScale);
  // The allowed wait is converted to the faster clock, so it still covers the whole restart wait
  // of the package.
  EXPECT_EQ(AnswerBox(AtScale(kSilentScale, kRestartWaitMs)),
            TEXT("Error: The printer's interface config is changed or the printer is power down. ")
            TEXT("Retry again after reconfigure the interface or power on the printer."));
  // Back to the normal test speed before the dialog is checked further.
  SetClockScale(kUsbScale);
  ASSERT_TRUE(WaitUntil([&] { return Enabled(dialog, IDC_RESTORE_ALL); }));
  // The parameters no longer count as valid, which keeps Write and Export disabled. Read stays
  // enabled, so the user can try again once the printer is back.
  EXPECT_EQ(dialog_->State().ParametersValid, 0);
  EXPECT_FALSE(Enabled(dialog, IDC_WRITE));
  EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_CONFIG));
  EXPECT_TRUE(Enabled(dialog, IDC_READ));
}

}  // namespace
}  // namespace printer_info_test
