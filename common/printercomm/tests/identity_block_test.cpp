#include "printercomm/identity_block.h"
#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "printercomm/icmp_echo_client.h"
#include "test_clock.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace printercomm {
namespace {

// The identity read gives up within 5 s; bounded, not timed: a loaded machine may take twice
// as long.
constexpr DWORD kIdentityBound = 2 * 5000 + 2000;

namespace wt = winplat::testing;
using Bytes = std::vector<BYTE>;
using v820sim::Fault;

// Each test sets the clock's scale for what it waits for.
class IdentityBlock : public ::testing::Test {
 protected:
  void Attach() {
    v820sim::PrinterConfig config;
    for (size_t i = 0; i < config.identity.size(); ++i) config.identity[i] = static_cast<BYTE>(i);
    printer_ = testing::AttachPrinter(machine_.Root(), wt::FreeLoopbackAddress(), config);
    ASSERT_TRUE(printer_);
  }

  wt::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  PrinterPort port_;
};

TEST_F(IdentityBlock, IsReadOverUsbAndTheNetworkInterfaceAndNotOverHid) {
  // The network interface's reply waits of a second, which must not end, keep half a second.
  wt::ScopedClockScale fast(testing::TestScale(2));
  ASSERT_NO_FATAL_FAILURE(Attach());
  struct Case {
    const WCHAR* printer;
    DWORD size;
    DWORD length;  // the device-information reply carries 60 bytes of the block
  } cases[] = {{testing::kUsbPrinter, 256, 256},
               {testing::kUsbPrinter, 40, 40},
               {testing::kTcpPrinter, 256, 60},
               {testing::kTcpPrinter, 40, 40}};
  for (const Case& c : cases) {
    Bytes block(300, 0xEE);
    DWORD length = 0;
    ASSERT_EQ(port_.ReadIdentityBlock(c.printer, block.data(), c.size, &length), 1);
    EXPECT_EQ(length, c.length);
    const auto& identity = *reinterpret_cast<const PrinterIdentityBlock*>(block.data());
    EXPECT_EQ(identity.ribbonType, 10);
    EXPECT_EQ(identity.laminators, 33);
    EXPECT_EQ(block[length - 1], length - 1);
    EXPECT_EQ(block[c.size], 0xEE) << "nothing past the caller's size";
  }
  Bytes block(256, 0xEE);
  DWORD length = 7;
  EXPECT_EQ(port_.ReadIdentityBlock(testing::kHidPrinter, block.data(), 256, &length), 1);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(block, Bytes(256, 0xEE));
  wt::AddPrinter({.name = TEXT("V820 LPT"), .port = TEXT("LPT1:")});
  EXPECT_EQ(port_.ReadIdentityBlock(TEXT("V820 LPT"), block.data(), 256, &length), 0);
  EXPECT_EQ(port_.ReadIdentityBlock(TEXT("no such printer"), block.data(), 256, &length), 0);
}

TEST_F(IdentityBlock, AUsbPrinterAtFaultGivesWhatItSentWithinFiveSeconds) {
  // The five seconds of the identity read keep half a second.
  wt::ScopedClockScale fast(testing::TestScale(10));
  ASSERT_NO_FATAL_FAILURE(Attach());
  struct Case {
    Fault fault;
    int result;
    DWORD length;
  } cases[] = {{Fault::Silent, 0, 0},
               {Fault::Busy, 1, 1},
               {Fault::Short, 1, 128},
               {Fault::Split, 1, 256},
               {Fault::Drop, 0, 0}};
  for (const Case& c : cases) {
    printer_->SetFault(c.fault);
    Bytes block(256, 0);
    DWORD length = 99;
    const DWORD start = GetTickCount();
    EXPECT_EQ(port_.ReadIdentityBlock(testing::kUsbPrinter, block.data(), 256, &length), c.result)
        << static_cast<int>(c.fault);
    EXPECT_LE(GetTickCount() - start, kIdentityBound);
    EXPECT_EQ(length, c.length);
  }
}

TEST_F(IdentityBlock, ATcpIpPrinterIsAskedDirectlyWhenItsInterfaceIsNotFound) {
  if (!IcmpEchoClient().ready()) GTEST_SKIP() << "raw ICMP sockets need root here";
  ASSERT_NO_FATAL_FAILURE(Attach());
  // The search reaches nobody; the printer still answers the echo and a request sent to it.
  wt::SetBroadcastAddress(wt::FreeLoopbackAddress());
  Bytes block(64, 0);
  DWORD length = 0;
  {
    // The reply wait of a second, which must not end before the printer's answer, keeps half
    // a second. (The echo check waits on the wall clock.)
    wt::ScopedClockScale clock(testing::TestScale(2));
    EXPECT_EQ(port_.ReadIdentityBlock(testing::kTcpPrinter, block.data(), 64, &length), 1);
    EXPECT_EQ(length, 60u);
    EXPECT_EQ(block[10], 10);
  }
  {
    // Every reply wait ends now; the search's receive thread's start limit of three seconds
    // keeps more than half a second.
    wt::ScopedClockScale clock(testing::TestScale(5));
    printer_->SetFault(Fault::Silent);
    EXPECT_EQ(port_.ReadIdentityBlock(testing::kTcpPrinter, block.data(), 64, &length), -1);
    EXPECT_EQ(length, 0u);
  }
}

}  // namespace
}  // namespace printercomm
