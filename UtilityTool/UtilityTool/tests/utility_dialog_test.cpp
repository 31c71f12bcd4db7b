// The main dialog in this process against the simulated printer in this process, driven as a
// user would: the first focus, tree selections, the Read button.
#include <algorithm>

#include "utility_dialog_fixture.h"
#include <wide_string.h>

namespace {

using namespace utility_test;

// The order is that of the tree, and positions matter: "Card Setup" at index 4 is the parent of
// "Card Type Config" at index 5.
constexpr const WCHAR* kUserMainItems[] = {TEXT("Printer Info"),        TEXT("Head Info"),
                                              TEXT("Version Info"),        TEXT("Printer Setup"),
                                              TEXT("Card Setup"),          TEXT("Card Type Config"),
                                              TEXT("Ribbon / Film Setup"), TEXT("Image Setting"),
                                              TEXT("Interface Setup"),     TEXT("Option")};

// The read commands of the groups and records that rows of either mode carry, in the order
// the engine takes their bits.
const Bytes kReadOrder[] = {
    {0x1C, 0x41, 0x4F, 0x00}, GroupRead(0x5000),        GroupRead(0x5001),
    GroupRead(0x5002),        GroupRead(0x5003),        GroupRead(0x5004),
    GroupRead(0x4900),        GroupRead(0x4902),        GroupRead(0x5200),
    GroupRead(0x4300),        GroupRead(0x4700),        GroupRead(0x4701),
    GroupRead(0x4800),        GroupRead(0x4D01),        GroupRead(0x4D02),
    GroupRead(0x4500),        GroupRead(0x4501),        {0x1D, 0x52, 0x09, 0x05},
    {0x1D, 0x52, 0x09, 0x02}, {0x1D, 0x03, 0x07, 0x01}, {0x1D, 0x52, 0x85},
    GroupRead(0x8100),        GroupRead(0x4D04),        {0x1D, 0x52, 0x88},
    GroupRead(0x4D05),
};

TEST_F(UtilityDialogTest, UsbPrinterWithYmcksiRibbonReadsEveryGroupOnTheFirstFocus) {
  ASSERT_TRUE(Attach(28));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);

  const std::vector<wt::TreeItemInfo> tree =
      wt::ReadTreeItems(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE));
  // The count is settled first because the loop below uses the tree's indexes on kUserMainItems.
  ASSERT_EQ(tree.size(), std::size(kUserMainItems));
  for (size_t i = 0; i < tree.size(); ++i) {
    EXPECT_EQ(tree[i].text, kUserMainItems[i]);
    EXPECT_EQ(tree[i].parent, tree[i].text == TEXT("Card Type Config") ? 4 : -1) << i;
  }
  EXPECT_TRUE(tree[0].selected) << "the first focus selects Printer Info";
  // The menu choice and Clear Clean Info are never shown; "Write all config" starts checked.
  for (int id : {IDC_MENU_GROUP, IDC_USER_SETTING_MENU, IDC_FACTORY_SETTING_MENU,
                 IDC_CLEAR_CLEAN_INFO})
    EXPECT_FALSE(wt::ReadControl(wt::FindControl(dialog, id)).visible) << id;
  EXPECT_EQ(wt::ReadControl(wt::FindControl(dialog, IDC_WRITE_ALL_CONFIG)).check,
            static_cast<UINT>(BST_CHECKED));

  // The log is taken before any further selection, so it holds only what opening the dialog and
  // its first reads sent.
  const std::vector<Bytes> commands = printer_->Commands();
  // Every group of both modes' rows, each first asked for in the engine's order.
  int previous = -1;
  // Each command's first appearance must come after that of the one before it. A missing command
  // gives -1, which is never greater than `previous`, so absence fails as well.
  for (const Bytes& command : kReadOrder) {
    const int at = IndexOf(commands, command);
    EXPECT_GT(at, previous) << int(command[1]) << " " << int(command[2]) << " " << int(command[3]);
    // Keeping the larger position stops one missing or early command from lowering the mark for
    // those that follow.
    previous = std::max(previous, at);
  }
  // A missing command's -1 would satisfy these comparisons on the left side, but the loop above
  // has already required each of these commands to be present.
  EXPECT_LT(IndexOf(commands, GroupRead(0x5003)), IndexOf(commands, GroupRead(0x4900)));
  EXPECT_LT(IndexOf(commands, GroupRead(0x5004)), IndexOf(commands, GroupRead(0x4900)));
  EXPECT_LT(IndexOf(commands, {0x1D, 0x52, 0x85}), IndexOf(commands, GroupRead(0x8100)));
  // The main-version read must stand directly between mode packet 0 and mode packet 2. The log is
  // the unfiltered one, so even a status poll between them would fail the check.
  const int version = IndexOf(commands, {0x1D, 0x03, 0x07, 0x01});
  // At least one command must come before the version read, or the index below would fall in front
  // of the log.
  ASSERT_GE(version, 1);
  EXPECT_EQ(commands[static_cast<size_t>(version) - 1], ModePacket(0));
  ASSERT_LT(static_cast<size_t>(version) + 1, commands.size());
  EXPECT_EQ(commands[static_cast<size_t>(version) + 1], ModePacket(2));
  EXPECT_TRUE(printer_->ProtocolErrors().empty());

  EXPECT_EQ(
      Column(dialog, 0),
      (std::vector<WideString>{TEXT("Card Count"), TEXT("Total Count"), TEXT("Ribbon Remainder"),
                               TEXT("Film Remainder"), TEXT("Printer S/N"), TEXT("Model ID")}));
  EXPECT_TRUE(Enabled(dialog, IDC_WRITE));
  EXPECT_TRUE(Enabled(dialog, IDC_EXPORT_CONFIG));
  SavePicture(dialog, "usb-printer-info");

  ASSERT_TRUE(Select(dialog, TEXT("Image Setting")));
  EXPECT_EQ(Column(dialog, 0),
            (std::vector<WideString>{TEXT("Yellow Balance"), TEXT("Magenta Balance"),
                                     TEXT("Cyan Balance"), TEXT("Black Balance Setting"),
                                     TEXT("I Balance Setting"), TEXT("S Balance Setting"),
                                     TEXT("Color Brightness")}));

  ASSERT_TRUE(Select(dialog, TEXT("Printer Setup")));
  for (const WideString& status : Column(dialog, 1)) EXPECT_NE(status, TEXT(""));
  EXPECT_EQ(CellOf(dialog, TEXT("Buzzer"), 1), TEXT("ON"));
  EXPECT_EQ(CellOf(dialog, TEXT("Delay Power Down"), 1), TEXT("30"));
  EXPECT_EQ(CellOf(dialog, TEXT("Delay Power Down"), 2), TEXT("min"));
  EXPECT_EQ(CellOf(dialog, TEXT("Language"), 1), TEXT("English"));
  // Comparing with a vector of eight entries checks the number of rows along with their access.
  // Columns 0 to 3 hold the item, its status, its unit and its access.
  EXPECT_EQ(Column(dialog, 3), std::vector<WideString>(8, TEXT("R&W")));

  for (const WCHAR* item : kUserMainItems) {
    ASSERT_TRUE(Select(dialog, item));
    EXPECT_GT(wt::ListRowCount(wt::FindControl(dialog, IDC_SUB_ITEM_LIST)), 0)
        << "a healthy printer serves every row";
    std::string file = "usb-";
    // Everything but ASCII letters and digits becomes a dash, so "Ribbon / Film Setup" gives
    // "usb-ribbon---film-setup". The test against 0x80 comes first because std::isalnum is
    // undefined for values beyond an unsigned char.
    for (const WCHAR* c = item; *c; ++c)
      file += *c < 0x80 && std::isalnum(*c) ? static_cast<char>(std::tolower(*c)) : '-';
    SavePicture(dialog, file);
  }
}

// The groups the rows of both modes carry, as their read commands begin.
const Bytes kRowCommands[] = {
    {0x1C, 0x41, 0x4F, 0x00}, GroupRead(0x5000),        GroupRead(0x5001),
    GroupRead(0x5002),        GroupRead(0x5003),        GroupRead(0x5004),
    GroupRead(0x4900),        GroupRead(0x4902),        GroupRead(0x5200),
    GroupRead(0x4300),        GroupRead(0x4700),        GroupRead(0x4701),
    GroupRead(0x4800),        GroupRead(0x4D01),        GroupRead(0x4D02),
    GroupRead(0x4500),        GroupRead(0x4501),        GroupRead(0x8100),
    GroupRead(0x4D04),        GroupRead(0x4D05),        {0x1D, 0x52, 0x09, 0x05},
    {0x1D, 0x52, 0x09, 0x02}, {0x1D, 0x03, 0x07, 0x01}, {0x1D, 0x52, 0x85},
    {0x1D, 0x52, 0x88},
};

TEST_F(UtilityDialogTest, TcpIpPrinterReadsEveryGroupAndKeepsItsAddressReadOnly) {
  ASSERT_TRUE(Attach(28));
  HWND dialog = OpenAndRead(TEXT("V820 TCP"));
  ASSERT_NE(dialog, nullptr);
  const std::vector<Bytes> commands = printer_->Commands();
  // Only presence is required over TCP/IP; the order is checked in the USB test.
  for (const Bytes& command : kRowCommands)
    EXPECT_GE(IndexOf(commands, command), 0) << int(command[2]) << " " << int(command[3]);

  ASSERT_TRUE(Select(dialog, TEXT("Interface Setup")));
  for (const WCHAR* item :
       {TEXT("IP Type"), TEXT("IP Address"), TEXT("Default Gateway"), TEXT("Subnet Mask")})
    EXPECT_EQ(CellOf(dialog, item, 3), TEXT("R"));
  WideString shown;
  // The list shows a space after each dot of the address, so "10.2" would appear as "10. 2".
  for (char c : address_) shown += c == '.' ? WideString(TEXT(". ")) : WideString(1, c);
  EXPECT_EQ(CellOf(dialog, TEXT("IP Address"), 1), shown);
  EXPECT_EQ(CellOf(dialog, TEXT("Printer ID"), 3), TEXT("R&W"));
  SavePicture(dialog, "tcp-interface-setup");
}

TEST_F(UtilityDialogTest, GroupWhoseReplyDoesNotEchoLeavesTheListAndLaterReads) {
  ASSERT_TRUE(Attach(0));
  // The override is set before the dialog opens, so the very first read of group 0x5000 already
  // gets forty zero bytes instead of an echo.
  printer_->SetOverride({.prefix = GroupRead(0x5000), .reply = Bytes(40, 0)});
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  // Bit 0x2 stands for group 0x5000. Once it is set, the rows of that group drop out of the list
  // and the group out of later reads.
  EXPECT_TRUE(dialog_->State().transfer.HiddenGroupMask & 0x2);

  ASSERT_TRUE(Select(dialog, TEXT("Printer Setup")));
  // Five rows remain of the eight that Printer Setup shows when every group is served.
  EXPECT_EQ(Column(dialog, 0),
            (std::vector<WideString>{TEXT("Language"), TEXT("LCD Contrast"), TEXT("LCD Light"),
                                         TEXT("Feeder Check"), TEXT("First Transfer Wait")}));

  // Read asks for the groups of the listed rows only.
  const size_t before = printer_->Commands().size();
  // The event is still signalled from the last read. It is reset before the click: without the
  // reset the wait could return before the new read starts, and a reset after the click could
  // erase the new signal.
  ResetEvent(dialog_->State().ReadDoneEvent.Get());
  wt::Click(wt::FindControl(dialog, IDC_READ));
  ASSERT_TRUE(WaitForRead(dialog));
  const std::vector<Bytes> all = printer_->Commands();
  const std::vector<Bytes> read(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_EQ(IndexOf(read, GroupRead(0x5000)), -1);
  EXPECT_GE(IndexOf(read, GroupRead(0x5002)), 0);
  EXPECT_GE(IndexOf(read, GroupRead(0x4D04)), 0);
  EXPECT_EQ(IndexOf(read, GroupRead(0x4300)), -1) << "no other main item's group";
}

TEST_F(UtilityDialogTest, BusyPrinterIsReportedAndLeavesWriteDisabled) {
  ASSERT_TRUE(Attach(0));
  // This is the first command in the engine's read order, so the read meets the busy reply at its
  // start.
  printer_->SetOverride({.prefix = {0x1C, 0x41, 0x4F, 0x00}, .kind = v820sim::OverrideKind::Busy});
  // Open is used instead of OpenAndRead because the error box has to be answered while the read is
  // being waited for.
  HWND dialog = Open(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(AnswerBoxesUntilRead(dialog), Boxes{TEXT("Error: The printer's interface is busy.")});
  EXPECT_FALSE(Enabled(dialog, IDC_WRITE));
  EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_CONFIG));
  EXPECT_TRUE(Enabled(dialog, IDC_READ));
  EXPECT_EQ(dialog_->State().AllGroupsRead, 0) << "the next read asks for every group";
}

TEST_F(UtilityDialogTest, SilentPrinterOverTcpIpLosesTheConnection) {
  ASSERT_TRUE(Attach(0));
  printer_->SetFault(v820sim::Fault::Silent);
  // At scale 40 a 1000 ms time-out takes 25 ms of real time, so the many unanswered waits pass
  // quickly.
  SetClock(kSilentClockScale);
  HWND dialog = Open(TEXT("V820 TCP"));
  ASSERT_NE(dialog, nullptr);
  // The mode packet before the main-version read says so first, then the read.
  const std::optional<Boxes> boxes = AnswerBoxesUntilRead(dialog);
  ASSERT_TRUE(boxes.has_value()) << "the read ended";
  // How many boxes appear is left open. At least one must come, and each must carry the same text.
  ASSERT_FALSE(boxes->empty());
  for (const WideString& box : *boxes)
    EXPECT_EQ(box,
              TEXT("Error: The connection is interrupted. Check the cable and printer, then ")
              TEXT("try again later. "));
  EXPECT_FALSE(Enabled(dialog, IDC_WRITE));
  EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_CONFIG));
}

TEST_F(UtilityDialogTest, SilentPrinterOverUsbEmptiesTheListWithoutAMessage) {
  ASSERT_TRUE(Attach(0));
  printer_->SetFault(v820sim::Fault::Silent);
  SetClock(kSilentClockScale);
  // OpenAndRead answers no message boxes; it can be used here because a silent printer on USB
  // raises none.
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  EXPECT_EQ(wt::ListRowCount(wt::FindControl(dialog, IDC_SUB_ITEM_LIST)), 0);
  ASSERT_TRUE(Select(dialog, TEXT("Printer Setup")));
  EXPECT_EQ(wt::ListRowCount(wt::FindControl(dialog, IDC_SUB_ITEM_LIST)), 0);
  // Each main item is selected in turn, since rows left over from groups that never answered could
  // show under one item only.
  for (size_t i = 0; i < std::size(kUserMainItems); ++i) {
    ASSERT_TRUE(Select(dialog, kUserMainItems[i]));
    EXPECT_EQ(Column(dialog, 0), std::vector<WideString>{}) << "main item " << i;
  }
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
}

TEST_F(UtilityDialogTest, JobPrintingAtStartDisablesTheControlsAndStartsNoRead) {
  ASSERT_TRUE(Attach(0));
  // Two jobs are queued and only the second is printing, so looking at the first job alone would
  // miss it. Both must be there before the dialog opens.
  wt::QueueJob({.printer = TEXT("V820"), .document = TEXT("card"), .status = 0});
  wt::QueueJob({.printer = TEXT("V820"), .document = TEXT("card"), .status = JOB_STATUS_PRINTING});
  HWND dialog = Open(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(wt::WaitIdle(dialog, WaitMs()));
  for (int id :
       {IDC_READ, IDC_WRITE, IDC_MAIN_ITEM_TREE, IDC_SUB_ITEM_LIST, IDC_USER_MODE, IDC_SERVICE_MODE,
        IDC_RESTORE_ALL, IDC_IMPORT_CONFIG, IDC_EXPORT_CONFIG, IDC_REFRESH_CUSTOMER_CHARS})
    EXPECT_FALSE(Enabled(dialog, id)) << id;
  EXPECT_TRUE(Enabled(dialog, IDCANCEL));
  EXPECT_EQ(dialog_->State().PrintJobActive, 1);
  EXPECT_EQ(dialog_->State().ParameterReadRunning, 0);
  // The prefix is a single byte, so this rules out group reads and the status poll alike, both of
  // which begin with 0x1C.
  EXPECT_EQ(IndexOf(printer_->Commands(), {0x1C}), -1);
  SavePicture(dialog, "usb-job-printing");

  // Exit stays usable.
  wt::Click(wt::FindControl(dialog, IDCANCEL));
  EXPECT_TRUE(wt::WaitUntil([&] { return dialog_->Done(); }, WaitMs()));
}

TEST_F(UtilityDialogTest, SelectedRowShowsItsIntroduction) {
  ASSERT_TRUE(Attach(0));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
  HWND intro = wt::FindControl(dialog, IDC_INTRODUCTION);

  // Rows count from 0, so row 1 of Printer Info is Total Count. Its introduction starts with the
  // item's name, a blank line and two spaces.
  ASSERT_TRUE(wt::ClickListCell(list, 1, 0));
  EXPECT_TRUE(wt::WindowText(intro).starts_with(TEXT("Total Count:\r\n\r\n  ")));

  EXPECT_EQ(dialog_->EditableRows(), std::vector<int>{0}) << "only Card Count of Printer Info";

  ASSERT_TRUE(Select(dialog, TEXT("Card Type Config")));
  ASSERT_EQ(wt::ListRowCount(list), 18);
  // Card types 3 to 5 only, without their Card Type rows.
  EXPECT_EQ(dialog_->EditableRows(), (std::vector<int>{10, 11, 13, 14, 16, 17}));
  ASSERT_TRUE(wt::ClickListCell(list, 10, 0));
  const WideString text = wt::WindowText(intro);
  EXPECT_TRUE(text.starts_with(TEXT("Heater Speed:\r\n\r\n  ")));
  // Row 9 is the Card Type row above this Heater Speed row. Its status is the name that takes the
  // place of the text's "%s".
  EXPECT_NE(text.find(wt::ListCellText(list, 9, 1)), WideString::npos)
      << "the card type's name";
  EXPECT_EQ(text.find(TEXT("%s")), WideString::npos);
  SavePicture(dialog, "usb-card-type-config-row-10");
}

}  // namespace

namespace {

TEST_F(UtilityDialogTest, ExitWhileAReadRunsLeavesTheReadItsStateUntilItEnds) {
  ASSERT_TRUE(Attach(0));
  printer_->SetFault(v820sim::Fault::Silent);
  // The identity read waits for its time-outs.
  SetClock(kSilentClockScale);
  HWND dialog = Open(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  // Sharing ownership keeps the state alive for the checks that follow Exit and Close.
  std::shared_ptr<UtilityDialogState> state = dialog_->SharedState();
  // On the tests' clock the silent printer's read of every group, a USB wait per group,
  // outlasts the Exit by seconds.
  SetClock(kClockScale);
  // Exit must not be clicked before the read is running, or there would be no read left to outlive
  // the dialog.
  ASSERT_TRUE(wt::WaitUntil([&] { return state->ParameterReadRunning != 0; }, WaitMs()));

  wt::Click(wt::FindControl(dialog, IDCANCEL));
  ASSERT_TRUE(wt::WaitUntil([&] { return dialog_->Done(); }, WaitMs()));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(state->ParameterReadRunning) << "the read goes on after the dialog";
  // The clock is sped up again only after the read was seen running without its window, so that
  // its remaining time-outs run out quickly during Close.
  SetClock(kSilentClockScale);
  dialog_->Close();
  // Close may return only once the read has ended. The zero wait below likewise requires the event
  // to be signalled already.
  EXPECT_FALSE(state->ParameterReadRunning);
  EXPECT_EQ(WaitForSingleObject(state->ReadDoneEvent.Get(), 0), WAIT_OBJECT_0);
}

TEST_F(UtilityDialogTest, KeysNeitherEndTheDialogNorMoveTheTreeSelection) {
  ASSERT_TRUE(Attach(0));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  HWND tree = wt::FindControl(dialog, IDC_MAIN_ITEM_TREE);
  // The keys go to the window with the focus, so the test means something only while the tree
  // holds it.
  ASSERT_EQ(wt::FocusOf(dialog), tree);
  // Escape and Enter would normally cancel or confirm a dialog. If the arrows worked, down, up,
  // down would end on item 1, so the moves cannot cancel each other out unnoticed.
  for (UINT key : {VK_DOWN, VK_ESCAPE, VK_RETURN, VK_UP, VK_DOWN}) {
    wt::SendKey(key);
    ASSERT_TRUE(wt::WaitIdle(dialog, WaitMs()));
  }
  EXPECT_FALSE(dialog_->Done());
  EXPECT_TRUE(wt::ReadTreeItems(tree)[0].selected);
  EXPECT_EQ(dialog_->State().CurrentMainItem, 0);
}

// The dialog thread waits for the lock while a worker that holds it sends to the dialog.
TEST(TransactionLockTest, DialogThreadWaitingForTheLockHandlesMessagesSentToIt) {
  wt::ScopedMachine machine;
  UtilityDialogState state(TEXT("V820"));
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> workerHolds{false}, sentHandled{false}, dialogGotLock{false};

  std::thread dialogThread([&] {
    // The thread id is stored before the window is published, and the worker starts only after the
    // window is seen, so the worker reads a finished value.
    state.dialogThread = GetCurrentThreadId();
    // The window belongs to this thread, so a message sent from another thread is handled only
    // while this thread waits in a way that lets sent messages through.
    HWND hwnd = CreateWindowExW(0, TEXT("Static"), TEXT("lock test"), WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&sentHandled));
    window = hwnd;
    // The worker must own the lock first; otherwise this thread would take it at once and never
    // wait.
    EXPECT_TRUE(wt::WaitUntil([&] { return workerHolds.load(); }));
    {
      // This wait has to let sent messages in. The inner scope gives the lock back before the
      // window is destroyed.
      const TransactionHold hold(state);
      dialogGotLock = true;
    }
    DestroyWindow(hwnd);
  });
  EXPECT_TRUE(wt::WaitUntil([&] { return window.load() != nullptr; }));
  std::thread worker([&] {
    const TransactionHold hold(state);
    workerHolds = true;
    // From here the dialog thread's one wait for messages is the lock's: seen waiting in it
    // with nothing to handle, it waits for the lock.
    EXPECT_TRUE(wt::WaitThreadIdle(state.dialogThread));
    EXPECT_FALSE(dialogGotLock);
    // SendMessageW returns only after the dialog thread has handled the message. If waiting for
    // the lock blocked such messages, each thread would wait for the other and the test would
    // hang.
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("sent")));
    // The flag is set after the call returns, so it records that the send completed while this
    // thread still held the lock.
    sentHandled = true;
  });
  // The worker's hold ends with its function, which lets the dialog thread take the lock and
  // finish. The flags are checked after both joins, when nothing can change them.
  worker.join();
  dialogThread.join();
  EXPECT_TRUE(sentHandled);
  EXPECT_TRUE(dialogGotLock);
}

}  // namespace
