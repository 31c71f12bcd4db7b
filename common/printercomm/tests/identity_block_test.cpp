#include "printercomm/identity_block.h"
#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "printercomm/icmp_echo_client.h"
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

class IdentityBlock : public ::testing::Test {
 protected:
  void Attach(const char* address) {
    v820sim::PrinterConfig config;
    for (size_t i = 0; i < config.identity.size(); ++i) config.identity[i] = static_cast<BYTE>(i);
    printer_ = testing::AttachPrinter(machine_.Root(), address, config);
    ASSERT_TRUE(printer_);
  }

  wt::ScopedMachine machine_;
  wt::ScopedClockScale fast_{10};
  std::unique_ptr<v820sim::Printer> printer_;
  PrinterPort port_;
};

TEST_F(IdentityBlock, IsReadOverUsbAndTheNetworkInterfaceAndNotOverHid) {
  ASSERT_NO_FATAL_FAILURE(Attach("127.68.0.1"));
  struct Case {
    const char16_t* printer;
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
  wt::AddPrinter({.name = u"V820 LPT", .port = u"LPT1:"});
  EXPECT_EQ(port_.ReadIdentityBlock(u"V820 LPT", block.data(), 256, &length), 0);
  EXPECT_EQ(port_.ReadIdentityBlock(u"no such printer", block.data(), 256, &length), 0);
}

TEST_F(IdentityBlock, AUsbPrinterAtFaultGivesWhatItSentWithinFiveSeconds) {
  ASSERT_NO_FATAL_FAILURE(Attach("127.68.0.2"));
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
  ASSERT_NO_FATAL_FAILURE(Attach("127.68.0.3"));
  // The search reaches nobody; the printer still answers the echo and a request sent to it.
  wt::SetBroadcastAddress("127.68.0.99");
  Bytes block(64, 0);
  DWORD length = 0;
  EXPECT_EQ(port_.ReadIdentityBlock(testing::kTcpPrinter, block.data(), 64, &length), 1);
  EXPECT_EQ(length, 60u);
  EXPECT_EQ(block[10], 10);
  printer_->SetFault(Fault::Silent);
  EXPECT_EQ(port_.ReadIdentityBlock(testing::kTcpPrinter, block.data(), 64, &length), -1);
  EXPECT_EQ(length, 0u);
}

}  // namespace
}  // namespace printercomm
