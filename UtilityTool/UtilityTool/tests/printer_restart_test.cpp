#include "printer_restart.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "printer_clock.h"
#include "printercomm/printer_port.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;

// The clock's scales. Where the printer answers, the USB identity request's 5000 ms wait keeps
// its room; the 1000 ms reply windows of the network search and queries keep a fifth of it,
// but a read that misses its reply is made again, up to eleven times. Where every wait is to
// run out, the clock runs fast.
constexpr double kAnsweringScale = printer_clock::kFor5000MsWaits;
constexpr double kSilentScale = 50;

class PrinterRestartTest : public ::testing::Test {
 protected:
  // One simulated printer on USB and TCP/IP, at an address of the test's own.
  void SetUp() override {
    const std::string address = wt::FreeLoopbackAddress();
    v820sim::PrinterConfig config;
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start()) << "no printer at " << address;
    wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001")});
    const WideString tcpPort = TEXT("IP_") + WideString(address.begin(), address.end());
    wt::AddTcpIpPort(tcpPort, address);
    wt::AddPrinter({.name = TEXT("V820 TCP"), .port = tcpPort});
    wt::SetBroadcastAddress(address);
  }
  // The clock's scale from now on.
  void ClockAt(double scale) {
    clock_.reset();
    clock_.emplace(scale);
  }

  wt::ScopedMachine machine_;
  std::optional<wt::ScopedClockScale> clock_;
  std::unique_ptr<v820sim::Printer> printer_;
  CriticalSection lock_;
};

TEST_F(PrinterRestartTest, AnAnsweringPrinterEndsTheWaitAtOnce) {
  ClockAt(kAnsweringScale);
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(WaitForPrinterRestart(TEXT("V820"), lock_), 1);
  EXPECT_GE(GetTickCount64() - start, 5000u);
}

TEST_F(PrinterRestartTest, ASilentPrinterIsAskedElevenTimesUnderTheLock) {
  printer_->SetFault(v820sim::Fault::Silent);
  ClockAt(kSilentScale);
  const ScopedLock held(lock_);  // the lock is re-entrant for the caller
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(WaitForPrinterRestart(TEXT("V820"), lock_), 0);
  EXPECT_GE(GetTickCount64() - start, 25000u);
}

// The printer is found on the network but does not answer its query: that is no answer.
TEST_F(PrinterRestartTest, AFoundButSilentNetworkPrinterIsNoAnswer) {
  ClockAt(kAnsweringScale);
  EXPECT_EQ(WaitForPrinterRestart(TEXT("V820 TCP"), lock_), 1) << "answering over TCP/IP";
  // Found by the echo of its address, whose wait is on the wall clock.
  printer_->SetFault(v820sim::Fault::Silent);
  ClockAt(kSilentScale);
  printercomm::PrinterPort port;
  BYTE block[40];
  DWORD length = 0;
  ASSERT_EQ(port.ReadIdentityBlock(TEXT("V820 TCP"), block, sizeof block, &length), -1);
  EXPECT_EQ(WaitForPrinterRestart(TEXT("V820 TCP"), lock_), 0);
}

TEST_F(PrinterRestartTest, NoPrinterGivesNoAnswer) {
  ClockAt(kSilentScale);
  EXPECT_EQ(WaitForPrinterRestart(TEXT("No Such Printer"), lock_), 0);
}

}  // namespace
