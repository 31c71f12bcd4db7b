// The plug-ins' form of the identity read: a whole block asked for, no command link, the
// vendor request on HID ports as on USB ones.
#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "printercomm/identity_block.h"
#include "test_clock.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace printercomm {
namespace {

// The identity read gives up within 5 s; bounded, not timed: a loaded machine may take twice
// as long.
constexpr DWORD kIdentityBound = 2 * 5000 + 2000;

namespace wt = winplat::testing;

TEST(PlugInIdentityBlock, AsksEveryKindOfPortAndNeverWaitsForEver) {
  wt::ScopedMachine machine;
  v820sim::PrinterConfig config;
  IdentityBlockIn(config.identity.data()).ribbonType = 7;
  auto printer = testing::AttachPrinter(machine.Root(), wt::FreeLoopbackAddress(), config);
  ASSERT_TRUE(printer);
  PrinterPort port;
  // The network interface's reply waits of a second, which must not end, keep half a second.
  std::optional<wt::ScopedClockScale> clock(std::in_place, testing::TestScale(2));
  struct Case {
    const WCHAR* printer;
    int result;
    DWORD length;
  } cases[] = {{testing::kUsbPrinter, 1, 40},
               {testing::kTcpPrinter, 1, 40},
               // The HID class knows no vendor get-command request.
               {testing::kHidPrinter, 0, 0}};
  for (const Case& c : cases) {
    std::vector<BYTE> block(40, 0);
    DWORD length = 99;
    EXPECT_EQ(port.ReadIdentityBlock(c.printer, block.data(), 40, &length), c.result);
    EXPECT_EQ(length, c.length);
    if (c.result == 1) {
      EXPECT_EQ(block[offsetof(PrinterIdentityBlock, ribbonType)], 7);
    }
  }
  HANDLE handle = nullptr;
  PortKind kind = PortKindNone;
  EXPECT_EQ(port.OpenByPrinterName(testing::kTcpPrinter, &handle, &kind, kNetworkClearRecord), 1);
  EXPECT_EQ(handle, nullptr) << "no command link";

  // The five seconds that the identity read waits in vain keep half a second.
  clock.reset();
  clock.emplace(testing::TestScale(10));
  printer->SetFault(v820sim::Fault::Silent);
  std::vector<BYTE> block(256, 0);
  DWORD length = 0;
  const DWORD start = GetTickCount();
  EXPECT_EQ(port.ReadIdentityBlock(testing::kUsbPrinter, block.data(), 256, &length), 0);
  EXPECT_LE(GetTickCount() - start, kIdentityBound);
}

}  // namespace
}  // namespace printercomm
