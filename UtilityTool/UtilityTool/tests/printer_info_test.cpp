// The Printer Info box's status fields and the utility pipe.
#include "printer_info_fixture.h"
#include "printercomm/printer_port.h"
#include "status_poll.h"
#include "utility_pipe_server.h"
#include <wide_string.h>

namespace printer_info_test {
namespace {

// Each key is a 32-bit status in hexadecimal, and its top byte is the ASCII letter of its class:
// 4D is M for the main status, 57 is W for a warning, 45 is E for an error. 45000000 means no
// error and has no line here, so the tests that send it expect the warning's text in the shared
// field.
const char kStatusTexts[] =
    "4D000000=Printer ready\r\n"
    "4D010000=Printing\r\n"
    "57000000=No warning\r\n"
    "57010000=Ribbon near end\r\n"
    "45020000=Card jam\r\n";

TEST_F(PrinterInfoTest, StatusFieldsShowTheStatusBlock) {
  ASSERT_TRUE(Attach());
  WriteStatusTexts(kStatusTexts);
  // The status is set before the dialog opens, so that its first poll already finds it.
  // Temperatures are signed hundredths of a degree, low byte first: -1234 is 0xFB2E, sent as 2E FB
  // and shown as -12.34, and 17000 shows as 170.00.
  printer_->SetStatus({.main_status = 0x4D000000,
                       .error_status = 0x45000000,
                       .warning_status = 0x57000000,
                       .head_temp = -1234,
                       .heater_roller_temp = 17000});
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  EXPECT_EQ(Text(dialog, IDC_MAIN_STATUS), TEXT("Printer ready"));
  EXPECT_EQ(Text(dialog, IDC_ERROR_WARNING), TEXT("No warning"));
  EXPECT_EQ(Text(dialog, IDC_HEAD_TEMP), TEXT("-12.34")) << "bytes 2E FB";
  EXPECT_EQ(Text(dialog, IDC_HEATER_TEMP), TEXT("170.00"));
  SavePicture(dialog, "printer-info-ready");

  // An error is shown over a warning; the next poll shows it without a wake.
  printer_->SetStatus({.main_status = 0x4D010000,
                       .error_status = 0x45020000,
                       .warning_status = 0x57010000,
                       .head_temp = 0,
                       .heater_roller_temp = 16550});
  // Only the error text is waited for. The idle wait after it lets the rest of the same update
  // finish, so that the other fields can be read once without polling.
  ASSERT_TRUE(WaitForText(dialog, IDC_ERROR_WARNING, TEXT("Card jam")));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_EQ(Text(dialog, IDC_MAIN_STATUS), TEXT("Printing"));
  EXPECT_EQ(Text(dialog, IDC_HEAD_TEMP), TEXT("0.00"));
  EXPECT_EQ(Text(dialog, IDC_HEATER_TEMP), TEXT("165.50"));
  SavePicture(dialog, "printer-info-error");
}

TEST_F(PrinterInfoTest, PrinterThatCannotBeOpenedShowsNoPrinterAndLeavesWrite) {
  ASSERT_TRUE(Attach());
  WriteStatusTexts(kStatusTexts);
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  ASSERT_TRUE(Enabled(dialog, IDC_WRITE));
  ASSERT_EQ(Text(dialog, IDC_MAIN_STATUS), TEXT("Printer ready"));

  // With the printer gone from the spooler, the poll fails at opening it by name. That clears the
  // status fields but leaves the parameters read earlier valid, so Write and Export stay on. A
  // link lost in the middle of a poll, as in the next test, turns both off.
  wt::RemovePrinter(TEXT("V820"));
  ASSERT_TRUE(WaitForText(dialog, IDC_MAIN_STATUS, TEXT("No Printer")));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_EQ(Text(dialog, IDC_ERROR_WARNING), TEXT("No Printer"));
  EXPECT_EQ(Text(dialog, IDC_HEAD_TEMP), TEXT("0.00"));
  EXPECT_EQ(Text(dialog, IDC_HEATER_TEMP), TEXT("0.00"));
  EXPECT_TRUE(Enabled(dialog, IDC_WRITE));
  EXPECT_TRUE(Enabled(dialog, IDC_EXPORT_CONFIG));
  EXPECT_EQ(dialog_->State().ParametersValid, 1);
  SavePicture(dialog, "printer-info-no-printer");
}

TEST_F(PrinterInfoTest, LinkLostInThePollDisablesWriteAndExport) {
  ASSERT_TRUE(Attach());
  WriteStatusTexts(kStatusTexts);
  HWND dialog = Open(TEXT("V820 TCP"));
  ASSERT_TRUE(WaitForStart(dialog));
  ASSERT_TRUE(Enabled(dialog, IDC_WRITE));

  // The printer restarts for good: its TCP/IP links go down under the transactions.
  printer_->SetRestartMs(v820sim::kRestartNever);
  {
    printercomm::PrinterPort port;
    HANDLE link = nullptr;
    printercomm::PortKind kind{};
    ASSERT_TRUE(
        port.OpenByPrinterName(TEXT("V820 TCP"), &link, &kind, 0, printercomm::kNetworkLocate));
    // The three-byte command goes between two mode packets, all in a single write. The restart
    // that the test waits for below follows from this frame, and the write must report its full
    // length, or the printer may have received only part of it.
    Bytes frame = ModePacket(1);
    for (const Bytes& part : {Bytes{0x1D, 0x01, 0x30}, ModePacket(2)})
      frame.insert(frame.end(), part.begin(), part.end());
    DWORD written = 0;
    ASSERT_EQ(port.WriteAndClose(&link, kind, frame.data(), static_cast<DWORD>(frame.size()),
                                 &written),
              static_cast<int>(frame.size()));
  }
  // Every transaction fails from now on: the clock runs fast through their time-outs until
  // the poll has found the link lost.
  ASSERT_TRUE(WaitUntil([&] { return printer_->Restarting(); }));
  // Waits already begun keep their end, so only the transactions started from here on time out
  // sooner in real time. The bound below is scaled up by the same ratio, five times at a USB scale
  // of 2, and so leaves the test as much real time as before.
  SetClockScale(kRestartScale);
  ASSERT_TRUE(WaitUntil([&] { return Text(dialog, IDC_MAIN_STATUS) == TEXT("No Printer"); },
                        AtScale(kRestartScale, kWaitMs)));
  SetClockScale(kUsbScale);
  // The button is polled, not read once, because the status text can show before the controls have
  // changed. The checks below rely on this wait.
  ASSERT_TRUE(WaitUntil([&] { return !Enabled(dialog, IDC_WRITE); }));
  EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_CONFIG));
  EXPECT_TRUE(Enabled(dialog, IDC_READ)) << "the controls are back on";
  EXPECT_EQ(Text(dialog, IDC_HEAD_TEMP), TEXT("0.00"));
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
}

TEST_F(PrinterInfoTest, BusyPrinterShowsTheBusyText) {
  ASSERT_TRUE(Attach());
  WriteStatusTexts(kStatusTexts);
  // The override answers only commands that begin with the status read's eight bytes. The
  // parameter read still succeeds, so the start completes and the busy answer shows in the status
  // fields alone.
  printer_->SetOverride({.prefix = kStatusRead, .kind = v820sim::OverrideKind::Busy});
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  EXPECT_EQ(Text(dialog, IDC_ERROR_WARNING), TEXT("The printer's interface is busy."));
  EXPECT_EQ(Text(dialog, IDC_MAIN_STATUS), TEXT("No Printer"));
  EXPECT_EQ(Text(dialog, IDC_HEAD_TEMP), TEXT("0.00"));
  EXPECT_EQ(Text(dialog, IDC_HEATER_TEMP), TEXT("0.00"));
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  SavePicture(dialog, "printer-info-busy");
}

TEST_F(PrinterInfoTest, ShortEchoingReplyIsRefusedLikeOneThatDoesNotEcho) {
  ASSERT_TRUE(Attach());
  WriteStatusTexts(kStatusTexts);
  // The reply echoes the command's first three bytes and is then filled up to 39 bytes with 4D. A
  // temperature taken from two fill bytes would be 0x4D4D, 19789 or 197.89, so 0.00 below shows
  // that nothing of the reply reached the fields.
  Bytes shortReply(kStatusRead.begin(), kStatusRead.begin() + 3);
  shortReply.resize(39, 0x4D);
  printer_->SetOverride({.prefix = kStatusRead, .reply = shortReply});
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  EXPECT_EQ(Text(dialog, IDC_MAIN_STATUS), TEXT("No Printer"));
  EXPECT_EQ(Text(dialog, IDC_HEAD_TEMP), TEXT("0.00"));
}

TEST(StatusTextsTest, BlockBytesGiveTheFieldTexts) {
  wt::ScopedMachine machine;
  const std::filesystem::path system = machine.Root() / "c" / "Windows" / "System32";
  std::filesystem::create_directories(system);
  std::ofstream(system / "TLV820StatusStr.ini")
      << "[English]\r\n4D000000=Ready\r\n57000000=\r\n45030000=Head hot\r\n";
  ItemTextTable texts;
  texts.Build();

  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint8_t>> bytes;
    const WCHAR* main;
    const WCHAR* errorWarning;
  };
  // The main status starts at byte 12, the error at 20 and the warning at 24, each with its high
  // byte first: E at 20 and 3 at 21 give 45030000, Head hot. A status of the right class without a
  // text shows as empty, as 4D010000 does here, while a class byte of 0 shows No Printer. The busy
  // marker in the error bytes has a text of its own, which needs no line in the file.
  const Case cases[] = {
      {"all zero", {}, TEXT("No Printer"), TEXT("No Printer")},
      {"ready, warning without text", {{12, 'M'}, {20, 'E'}, {24, 'W'}}, TEXT("Ready"), TEXT("")},
      {"error over warning",
       {{12, 'M'}, {20, 'E'}, {21, 3}, {24, 'W'}, {25, 1}},
       TEXT("Ready"),
       TEXT("Head hot")},
      {"no error, warning class 0", {{12, 'M'}, {13, 1}, {20, 'E'}}, TEXT(""), TEXT("No Printer")},
      {"busy marker",
       {{20, 0x03}, {22, 0x57}},
       TEXT("No Printer"),
       TEXT("The printer's interface is busy.")},
  };
  for (const Case& c : cases) {
    // The block starts from zero for each case, so bytes of the case before cannot leak in. The
    // head temperature is set in all of them, which shows that it is converted even where the
    // status says No Printer.
    PrinterStatusBytes block{};
    for (auto [at, value] : c.bytes) block[at] = value;
    block[6] = 0x2E;
    block[7] = 0xFB;
    const StatusTexts shown = BuildStatusTexts(block, texts);
    EXPECT_EQ(shown.MainStatusText, c.main) << c.what;
    EXPECT_EQ(shown.ErrorWarningText, c.errorWarning) << c.what;
    EXPECT_EQ(shown.HeadTemperatureText, TEXT("-12.34")) << c.what;
    EXPECT_EQ(shown.HeaterTemperatureText, TEXT("0.00")) << c.what;
  }

  std::filesystem::remove(system / "TLV820StatusStr.ini");
  WideString text = TEXT("kept");
  // The earlier lookups found their texts in the same folder, so this one fails only because the
  // file is gone. The caller's text must stay as it was.
  EXPECT_FALSE(GetStatusTextFromIni(0x4D000000, &text)) << "no status-text file";
  EXPECT_EQ(text, TEXT("kept"));
}

// An empty value, however the file spells it, is no text: the caller's fallback shows.
TEST(StatusTextsTest, AnEmptyValueIsNoText) {
  wt::ScopedMachine machine;
  const std::filesystem::path system = machine.Root() / "c" / "Windows" / "System32";
  std::filesystem::create_directories(system);
  struct Case {
    const char* what;
    std::string line;
    BOOL found;
  };
  // The NUL case passes its length, 15, for 9 characters up to the sign, the NUL and 5 of Ready.
  // Without it the string would end at the NUL and repeat the case of nothing after the sign.
  const Case cases[] = {
      {"a text", "4D000000=Ready", TRUE},
      {"nothing after the sign", "4D000000=", FALSE},
      {"blanks only", "4D000000=  \t", FALSE},
      {"a NUL first", std::string("4D000000=\0Ready", 15), FALSE},
      {"no key", "4D000001=Ready", FALSE},
  };
  for (const Case& c : cases) {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the lookup below opens it. Each pass replaces the whole file.
    std::ofstream(system / "TLV820StatusStr.ini", std::ios::binary)
        << "[English]\r\n" << c.line << "\r\n";
    WideString text = TEXT("kept");
    EXPECT_EQ(GetStatusTextFromIni(0x4D000000, &text), c.found) << c.what;
    EXPECT_EQ(text, c.found ? TEXT("Ready") : TEXT("kept")) << c.what;
  }
}

TEST(UtilityPipeFieldsTest, NumbersReadAsUnsigned32Bits) {
  struct Case {
    const WCHAR* text;
    uint32_t value;
  };
  // The prefix picks the base: 0x is hexadecimal, a leading 0 is octal, anything else decimal.
  // Reading stops at the first character that is no digit of that base, so 12ab gives 12 and 09
  // gives 0. A minus sign wraps, so -2 gives 0xFFFFFFFE, while a value above 32 bits stays at
  // 0xFFFFFFFF.
  const Case cases[] = {
      {TEXT("2550"), 2550},          {TEXT("0x9F6"), 2550},       {TEXT("0X9f6"), 2550},
      {TEXT("010"), 8},              {TEXT("0"), 0},              {TEXT(""), 0},
      {TEXT("abc"), 0},              {TEXT("  17000"), 17000},    {TEXT("+5"), 5},
      {TEXT("-1"), 0xFFFFFFFF},      {TEXT("-2"), 0xFFFFFFFE},    {TEXT("4294967295"), 0xFFFFFFFF},
      {TEXT("4294967296"), 0xFFFFFFFF}, {TEXT("0x4D000000"), 0x4D000000}, {TEXT("12ab"), 12},
      {TEXT("0x"), 0},               {TEXT("09"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadUnsigned32(c.text), c.value) << std::string(
      c.text, c.text + std::char_traits<WCHAR>::length(c.text));
}

TEST(UtilityPipeFieldsTest, UpdateStatusAppliesTheFieldsBeforeTheFirstMissingSlash) {
  wt::ScopedMachine machine;
  const std::filesystem::path system = machine.Root() / "c" / "Windows" / "System32";
  std::filesystem::create_directories(system);
  std::ofstream(system / "TLV820StatusStr.ini")
      << "[English]\r\n4D000000=Ready\r\n57000000=No warning\r\n45020000=Card jam\r\n0=Zero\r\n";
  PrinterInfoState info(std::make_shared<UtilityDialogState>(TEXT("V820")));
  const StatusTexts before{TEXT("1.00"), TEXT("2.00"), TEXT("main"), TEXT("error")};

  struct Case {
    const WCHAR* fields;
    StatusTexts shown;
  };
  // The fields are main status, error, warning, one that none of the texts shows, head temperature
  // and heater temperature. The second case is the first in decimal: 1291845632 is 0x4D000000. A
  // field counts only once its slash has come, so in the fifth case 2550 is dropped and the head
  // stays at 1.00. A main status of 0 is looked up under the key 0 and gives Zero, not No Printer.
  const Case cases[] = {
      {TEXT("0x4D000000/0x45000000/0x57000000/0/2550/17000/0/"),
       {TEXT("25.50"), TEXT("170.00"), TEXT("Ready"), TEXT("No warning")}},
      {TEXT("1291845632/1157627904/1459617792/0/2550/17000/0/"),
       {TEXT("25.50"), TEXT("170.00"), TEXT("Ready"), TEXT("No warning")}},
      {TEXT("0x4D000000/0x45020000/0x57000000/0/2550/17000/0/"),
       {TEXT("25.50"), TEXT("170.00"), TEXT("Ready"), TEXT("Card jam")}},
      {TEXT("0/0x45000000/7/"), {TEXT("1.00"), TEXT("2.00"), TEXT("Zero"), TEXT("")}},
      {TEXT("0x4D000000/0x45000000/0x57000000/0/2550"),
       {TEXT("1.00"), TEXT("2.00"), TEXT("Ready"), TEXT("No warning")}},
      {TEXT("0x4D000000"), before},
  };
  for (const Case& c : cases) {
    // Putting the old texts back before each case makes a field that the message did not reach
    // show its own old value, not the result of the previous case.
    info.SetTexts(before);
    ApplyUpdateStatus(info, c.fields);
    const StatusTexts shown = info.Texts();
    const std::string what(c.fields, c.fields + std::char_traits<WCHAR>::length(c.fields));
    EXPECT_EQ(shown.HeadTemperatureText, c.shown.HeadTemperatureText) << what;
    EXPECT_EQ(shown.HeaterTemperatureText, c.shown.HeaterTemperatureText) << what;
    EXPECT_EQ(shown.MainStatusText, c.shown.MainStatusText) << what;
    EXPECT_EQ(shown.ErrorWarningText, c.shown.ErrorWarningText) << what;
  }
}

TEST_F(PrinterInfoTest, PrintJobOnThePipeKeepsTheStatusPollOffThePrinter) {
  ASSERT_TRUE(Attach());
  WriteStatusTexts(kStatusTexts);
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));

  const WideString start = TEXT("StartPrintJob/V820/");
  {
    PipeClient client;
    ASSERT_TRUE(client.Open(kPipe));
    ASSERT_TRUE(client.Send(start));
    // The server sends the message back in a buffer of fixed size, with zeros after the text. The
    // text is compared as bytes, two for each WCHAR.
    std::optional<Bytes> reply = client.Reply();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), kUtilityPipeMessageBytes);
    EXPECT_EQ(std::memcmp(reply->data(), start.data(), start.size() * 2), 0);
    EXPECT_TRUE(std::all_of(reply->begin() + static_cast<std::ptrdiff_t>(start.size() * 2),
                            reply->end(), [](uint8_t b) { return b == 0; }))
        << "the buffer is cleared before each read";
    // When the answer arrives the dialog is in its print-job state.
    EXPECT_EQ(dialog_->State().PrintJobActive, 1);
    for (int id : {IDC_READ, IDC_WRITE, IDC_MAIN_ITEM_TREE, IDC_RESTORE_ALL,
                   IDC_REFRESH_CUSTOMER_CHARS})
      EXPECT_FALSE(Enabled(dialog, id)) << id;
    ASSERT_TRUE(client.WaitServed());
  }
  // Commands sent before this point, among them the polls of the dialog's start, are left out of
  // the searches below.
  const size_t before = printer_->Commands().size();

  // The pipe passes the status meanwhile; the texts show at the next connection's exchange.
  {
    PipeClient client;
    ASSERT_TRUE(client.Open(kPipe));
    ASSERT_TRUE(client.Send(TEXT("UpdateStatus/0x4D010000/0x45000000/0x57010000/0/2550/17000/0/")));
    ASSERT_TRUE(client.WaitServed());
  }
  {
    PipeClient client;
    ASSERT_TRUE(client.Open(kPipe));
    ASSERT_TRUE(client.Send(TEXT("PageEnd/")));
    ASSERT_TRUE(client.WaitServed());
  }
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_EQ(Text(dialog, IDC_MAIN_STATUS), TEXT("Printing"));
  EXPECT_EQ(Text(dialog, IDC_ERROR_WARNING), TEXT("Ribbon near end"));
  EXPECT_EQ(Text(dialog, IDC_HEAD_TEMP), TEXT("25.50"));
  EXPECT_EQ(Text(dialog, IDC_HEATER_TEMP), TEXT("170.00"));
  SavePicture(dialog, "printer-info-print-job");

  // Three poll periods pass without a status read.
  EXPECT_FALSE(WaitUntil(
      [&] { return !PositionsOf(printer_->Commands(), kStatusRead, before).empty(); }, 9000));
  // The job outlasts the connections that carried it: neither their ends nor UpdateStatus and
  // PageEnd have cleared the state.
  EXPECT_EQ(dialog_->State().PrintJobActive, 1);

  {
    PipeClient client;
    ASSERT_TRUE(client.Open(kPipe));
    ASSERT_TRUE(client.Send(TEXT("EndPrintJob/V820/")));
    ASSERT_TRUE(client.WaitServed());
  }
  EXPECT_EQ(dialog_->State().PrintJobActive, 0);
  EXPECT_TRUE(Enabled(dialog, IDC_READ));
  EXPECT_FALSE(Enabled(dialog, IDC_WRITE)) << "the values may have changed during the job";
  // The search can start from the same position as before, since no status read came during the
  // job; one found now was sent after its end.
  EXPECT_TRUE(WaitUntil(
      [&] { return !PositionsOf(printer_->Commands(), kStatusRead, before).empty(); }));
  EXPECT_TRUE(WaitForText(dialog, IDC_MAIN_STATUS, TEXT("Printer ready")));
}

TEST_F(PrinterInfoTest, EmptyMessageEndsThePrintJobState) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  {
    PipeClient client;
    ASSERT_TRUE(client.Open(kPipe));
    ASSERT_TRUE(client.Send(TEXT("Hello/")));
    EXPECT_TRUE(client.WaitServed());
  }
  // The connection alone puts the dialog in this state: Hello/ names no print job and gets no
  // reply, yet the controls are off.
  EXPECT_EQ(dialog_->State().PrintJobActive, 1);
  EXPECT_FALSE(Enabled(dialog, IDC_READ));
  {
    // Connects and goes without a word.
    PipeClient client;
    // No read was started, so no other thread shares the connection and its handle closes at the
    // end of this block. The server then gets an end without a message and takes it as the end of
    // the job.
    ASSERT_TRUE(client.Open(kPipe));
  }
  ASSERT_TRUE(WaitUntil([&] { return dialog_->State().PrintJobActive == 0; }));
  EXPECT_TRUE(WaitUntil([&] { return Enabled(dialog, IDC_READ); }));
}

TEST_F(PrinterInfoTest, ClosingTheDialogStopsThePipeServer) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  ASSERT_TRUE(WaitUntil([&] {
    return dialog_->Info().UtilityPipeHandle.load() != INVALID_HANDLE_VALUE;
  }));
  // The name is spelled out because kPipe is built from the same constants as the server's name
  // and would follow any change to them, while the program that prints would not.
  EXPECT_EQ(dialog_->Info().UtilityPipeName, TEXT("\\\\.\\PIPE\\V820UTNAMEDPIPE"));

  wt::Click(wt::FindControl(dialog, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return dialog_->Done(); }));
  EXPECT_EQ(dialog_->Info().UtilityPipeHandle.load(), INVALID_HANDLE_VALUE);
  dialog_->Close();
  // Not found, as opposed to busy, means that no instance of the pipe is left, not merely that
  // none is free.
  const UniqueFileHandle client(CreateFileW(kPipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(client) << "the pipe is gone";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PrinterInfoTest, ClosingWhileAClientHoldsThePipeWaitsForIt) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  // The client is held by pointer so that the test can drop the connection at a chosen moment
  // while the dialog is closing.
  auto client = std::make_unique<PipeClient>();
  ASSERT_TRUE(client->Open(kPipe));
  // The connection puts the dialog in its print-job state; the client says nothing yet.
  ASSERT_TRUE(WaitUntil([&] { return dialog_->State().PrintJobActive == 1; }));

  // The click returns once the dialog's thread is idle again: it is clicked on a thread of its
  // own, so that the test sees the dialog while it stops.
  HWND exitButton = wt::FindControl(dialog, IDCANCEL);
  std::thread clicker([exitButton] { wt::Click(exitButton); });
  // The result is kept and asserted only after the join. A failed ASSERT here would return with
  // the thread still joinable, and its destructor would end the whole test process.
  const bool closing = WaitUntil([&] { return dialog_->State().DialogClosing == 1; });
  EXPECT_FALSE(dialog_->Done()) << "the stop waits for the pipe";
  // Dropping the client lets the server's read end, then the dialog's stop, then the click.
  // Joining first would wait for a click that cannot return while the client holds the pipe.
  client.reset();
  clicker.join();
  ASSERT_TRUE(closing);
  ASSERT_TRUE(WaitUntil([&] { return dialog_->Done(); }));
  dialog_->Close();
}

}  // namespace
}  // namespace printer_info_test
