#include "printer_restart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "printercomm/printer_port.h"
#include "v820sim/printer.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"

namespace {

namespace wt = winplat::testing;

class PrinterRestartTest : public ::testing::Test {
 protected:
  void SetUp() override { InitializeCriticalSection(&lock_); }
  // An address of each test's own, so that the tests run side by side.
  void Attach(const char* address) {
    v820sim::PrinterConfig config;
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start());
    wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = u"V820", .port = u"USB001"});
    std::u16string tcpPort = u"IP_" + std::u16string(address, address + std::strlen(address));
    wt::AddTcpIpPort(tcpPort, address);
    wt::AddPrinter({.name = u"V820 TCP", .port = tcpPort});
    wt::SetBroadcastAddress(address);
  }
  void TearDown() override { DeleteCriticalSection(&lock_); }

  wt::ScopedMachine machine_;
  wt::ScopedClockScale fast_{50};
  std::unique_ptr<v820sim::Printer> printer_;
  CRITICAL_SECTION lock_;
};

TEST_F(PrinterRestartTest, AnAnsweringPrinterEndsTheWaitAtOnce) {
  Attach("127.0.0.71");
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(WaitForPrinterRestart(u"V820", lock_), 1);
  EXPECT_GE(GetTickCount64() - start, 5000u);
}

TEST_F(PrinterRestartTest, ASilentPrinterIsAskedElevenTimesUnderTheLock) {
  Attach("127.0.0.72");
  printer_->SetFault(v820sim::Fault::Silent);
  EnterCriticalSection(&lock_);  // the lock is re-entrant for the caller
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(WaitForPrinterRestart(u"V820", lock_), 0);
  EXPECT_GE(GetTickCount64() - start, 25000u);
  LeaveCriticalSection(&lock_);
}

// The printer is found on the network but does not answer its query: that is no answer.
TEST_F(PrinterRestartTest, AFoundButSilentNetworkPrinterIsNoAnswer) {
  Attach("127.0.0.74");
  EXPECT_EQ(WaitForPrinterRestart(u"V820 TCP", lock_), 1) << "answering over TCP/IP";
  printer_->SetFault(v820sim::Fault::Silent);
  printercomm::PrinterPort port;
  BYTE block[40];
  DWORD length = 0;
  ASSERT_EQ(port.ReadIdentityBlock(u"V820 TCP", block, sizeof block, &length), -1);
  EXPECT_EQ(WaitForPrinterRestart(u"V820 TCP", lock_), 0);
}

TEST_F(PrinterRestartTest, NoPrinterGivesNoAnswer) {
  Attach("127.0.0.73");
  EXPECT_EQ(WaitForPrinterRestart(u"No Such Printer", lock_), 0);
}

}  // namespace
