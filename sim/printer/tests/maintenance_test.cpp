// The maintenance frame, the commands that restart the printer and the restart itself, through
// PrinterPort over USB and TCP/IP.
#include "utility_link.h"

#include <string>
#include <vector>

namespace v820sim::testing {
namespace {

using winplat::testing::WaitUntil;

// Where every wait of the layer is to run out (a restarting printer answers nothing).
constexpr double kSilentScale = 25;

// A restart lasts until the test ends it, so that what the test does while the printer
// restarts comes before the restart's end.
class Maintenance : public UtilityLink {
 protected:
  void SetUp() override {
    PrinterConfig config;
    config.restart_ms = kRestartNever;
    ASSERT_NO_FATAL_FAILURE(Attach(config));
  }

  // Waits until restart number `count` has begun.
  ::testing::AssertionResult RestartBegun(int count) {
    if (WaitUntil([&] { return printer_->Restarts() >= count; }) && printer_->Restarts() == count)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << printer_->Restarts() << " restarts, not " << count;
  }
  // Ends the restart and waits until the printer is back from it.
  ::testing::AssertionResult EndRestart() {
    printer_->SetRestartMs(0);
    const bool back = printer_->WaitUntilAnswering(winplat::testing::kTestWaitMs);
    printer_->SetRestartMs(kRestartNever);
    if (back) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the printer is not back from its restart";
  }
  // Waits until restart number `count` has begun and the printer is back from it.
  void AwaitRestart(int count) {
    ASSERT_TRUE(RestartBegun(count));
    ASSERT_TRUE(EndRestart());
  }
};

TEST_F(Maintenance, TheCustomerCharactersEndingRestartsThePrinter) {
  int restarts = 0;
  for (PortKind kind : kLinkKinds) {
    ClockFor(kind);
    Bytes record(28, 0);
    record[0] = 0;  // hidden
    record[1] = 2;  // scrolling
    const std::string text = kind == PortKindUsb ? "OVER USB" : "OVER TCP";
    std::copy(text.begin(), text.end(), record.begin() + 2);
    const Bytes ending =
        Concat({Command(kModePacket1), Command(kPostWriteCommand), Command(kModePacket2)});
    ASSERT_EQ(ending.size(), 23u);
    HANDLE handle = Open(kind);
    ASSERT_TRUE(Write(&handle, kind, Command(kDataWriteCommand, 0x74, record)));
    DWORD written = 0;
    ASSERT_EQ(port_.WriteAndClose(&handle, kind, ending.data(), 23, &written), 23);
    ASSERT_TRUE(RestartBegun(++restarts));
    ClockAt(kSilentScale);
    EXPECT_EQ(ReadIdentity(kind), 0) << "answered while restarting, over " << kind;
    ASSERT_TRUE(printer_->Restarting());
    ASSERT_TRUE(EndRestart());
    // Over TCP/IP the identity read searches the network.
    ClockAt(kUsbScale);
    EXPECT_EQ(ReadIdentity(kind), 1) << kind;
    ClockFor(kind);
    EXPECT_EQ(Exchange(kind, Command(kDataReadCommand, 0x74)),
              Concat({{0x1D, 0x52, 0x74, 28, 0}, record}));
  }
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
}

TEST_F(Maintenance, ARestartDropsEveryLink) {
  HANDLE tcp = Open(PortKindTcpIp);
  HANDLE usb = Open(PortKindUsb);
  const Bytes status = Command(kInfoReadCommand, 0x5000);
  EXPECT_EQ(ExchangeOnLink(&tcp, PortKindTcpIp, status).size(), 40u);
  // The head serial number: the printer restarts after it, outside a frame too.
  ASSERT_TRUE(WriteAlone(PortKindUsb, Command(kDataWriteCommand, 0x06, Bytes(17, '7'))));
  ASSERT_TRUE(RestartBegun(1));
  EXPECT_TRUE(ExchangeOnLink(&tcp, PortKindTcpIp, status).empty());
  EXPECT_TRUE(ExchangeOnLink(&usb, PortKindUsb, status).empty());
  // The USB device goes (its server a moment after the restart began) and stays gone.
  auto usbGone = [&] {
    HANDLE handle = INVALID_HANDLE_VALUE;
    PortKind found = printercomm::PortKindNone;
    if (port_.OpenByPrinterName(PrinterOf(PortKindUsb), &handle, &found, 0, 3) == 0) return true;
    port_.Close(&handle, found, 0);
    return false;
  };
  EXPECT_TRUE(WaitUntil(usbGone)) << "the USB device is gone while the printer restarts";
  port_.Close(&tcp, PortKindTcpIp, 0);
  port_.Close(&usb, PortKindUsb, 0);
  ASSERT_TRUE(EndRestart());
  // A link closed by its client ends at the printer a moment later.
  EXPECT_TRUE(WaitUntil([&] { return printer_->OpenLinks() == 0; }))
      << printer_->OpenLinks() << " links open";
  EXPECT_EQ(Exchange(PortKindTcpIp, Command(kDataReadCommand, 0x905)),
            Concat({{0x1D, 0x52, 0x09, 0x05, 16, 0}, Bytes(16, '7')}));
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
}

TEST_F(Maintenance, ControlCommandsRestoreFactoryValuesAndRestartAtTheFramesEnd) {
  const WORD user = 0x4300, service = 0x5001, both = 0x5000;
  const Bytes changed(32, 0x11);
  // The factory blocks, as the printer starts with them.
  std::vector<Bytes> before;
  for (WORD code : {user, service, both}) {
    before.push_back(Exchange(PortKindUsb, Command(kGroupReadCommand, code)));
    ASSERT_EQ(before.back().size(), 40u);
  }
  struct Case {
    const char* name;
    Bytes command;
    std::vector<bool> restored;  // user, service, both
  } cases[] = {
      {"user mode", Command(kPrinterControl40), {true, false, true}},
      {"service mode", Command(kPrinterControl45), {false, true, true}},
  };
  int restarts = 0;
  for (const Case& c : cases) {
    for (WORD code : {user, service, both})
      ASSERT_EQ(Exchange(PortKindTcpIp, Command(kGroupWriteCommand, code, changed)).size(), 40u);
    // As Restore All sends them: each on a link of its own.
    ASSERT_TRUE(WriteAlone(PortKindUsb, Command(kModePacket1)));
    EXPECT_EQ(Exchange(PortKindTcpIp, c.command), c.command) << c.name;
    EXPECT_EQ(printer_->Restarts(), restarts) << "no restart before the frame's end";
    ASSERT_TRUE(WriteAlone(PortKindUsb, Command(kModePacket2)));
    ASSERT_NO_FATAL_FAILURE(AwaitRestart(++restarts));
    size_t i = 0;
    for (WORD code : {user, service, both}) {
      Bytes expected =
          c.restored[i] ? before[i] : Concat({{0x1C, 0x72, 0, 0, 32, 0, 0, 0}, changed});
      expected[2] = static_cast<uint8_t>(code >> 8);
      expected[3] = static_cast<uint8_t>(code);
      EXPECT_EQ(Exchange(PortKindUsb, Command(kGroupReadCommand, code)), expected)
          << c.name << " " << std::hex << code;
      ++i;
    }
  }
  EXPECT_TRUE(printer_->ProtocolErrors().empty());

  // Clear Clean Info outside a frame: a protocol error, and the restart comes at once.
  EXPECT_EQ(Exchange(PortKindUsb, Command(kPrinterControl52)), Command(kPrinterControl52));
  ASSERT_NO_FATAL_FAILURE(AwaitRestart(++restarts));
  const Bytes clean = Exchange(PortKindUsb, Command(kDataRead88Command));
  ASSERT_EQ(clean.size(), 77u);
  EXPECT_EQ(clean[5 + 16], 0) << "no cleaning";
  EXPECT_EQ(clean[5 + 32], 0) << "no print count of a cleaning";
  EXPECT_EQ(clean[5 + 20], 1000 & 0xFF) << "the period stays";
  ASSERT_TRUE(WriteAlone(PortKindTcpIp, Command(kPostWriteCommand)));
  ASSERT_NO_FATAL_FAILURE(AwaitRestart(++restarts));
  EXPECT_EQ(printer_->ProtocolErrors(),
            (std::vector<std::string>{"1D 02 52: outside a maintenance frame",
                                      "1D 01 30: outside a maintenance frame"}));
  // The serials, the password and the customer characters stay.
  EXPECT_EQ(Exchange(PortKindUsb, Command(kDataReadCommand, 0x82)),
            (Bytes{0x1D, 0x52, 0x82, 6, 0, '0', '0', '0', '0', '0', '0'}));
}

TEST_F(Maintenance, ABusyPrinterDropsWhatGetsNoReply) {
  const Bytes read = Command(kDataReadCommand, 0x82);
  const Bytes write = Command(kDataWriteCommand, 0x0D, {'9', '9', '9', '9', '9', '9'});
  printer_->SetFault(Fault::Busy);
  ASSERT_TRUE(WriteAlone(PortKindUsb, write));
  ASSERT_TRUE(WriteAlone(PortKindUsb, Command(kPostWriteCommand)));
  EXPECT_EQ(Exchange(PortKindUsb, read), Bytes{'E'});
  printer_->SetFault(Fault::None);
  EXPECT_EQ(Exchange(PortKindUsb, read),
            (Bytes{0x1D, 0x52, 0x82, 6, 0, '0', '0', '0', '0', '0', '0'}));
  EXPECT_EQ(printer_->Restarts(), 0);
  // An override makes one command busy; the others are handled.
  printer_->SetOverride({.prefix = {0x1D, 0x57, 0x0D}, .kind = OverrideKind::Busy});
  ASSERT_TRUE(WriteAlone(PortKindTcpIp, write));
  EXPECT_EQ(Exchange(PortKindTcpIp, read),
            (Bytes{0x1D, 0x52, 0x82, 6, 0, '0', '0', '0', '0', '0', '0'}));
}

}  // namespace
}  // namespace v820sim::testing
