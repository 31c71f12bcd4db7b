// Many open-exchange-close cycles leave nothing behind.
#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/process.h"

#include <gtest/gtest.h>

#include <string>

namespace printercomm {
namespace {

namespace wt = winplat::testing;

class Cycles : public ::testing::TestWithParam<PortKind> {};

TEST_P(Cycles, AThousandLeaveNoDescriptorOrThreadBehind) {
  wt::ScopedMachine machine;
  const PortKind kind = GetParam();
  // The TCP/IP open waits on the clock; a faster clock would cut the USB and HID reply waits
  // below what a loaded machine needs.
  wt::ScopedClockScale fast(kind == PortKindTcpIp ? 5 : 1);
  auto printer = testing::AttachPrinter(machine.Root(), "127.69.0." + std::to_string(kind));
  ASSERT_TRUE(printer);
  const char16_t* name = kind == PortKindUsb     ? testing::kUsbPrinter
                         : kind == PortKindTcpIp ? testing::kTcpPrinter
                                                 : testing::kHidPrinter;
  const BYTE command[] = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};
  const int descriptors = wt::OpenDescriptorCount();
  const int threads = wt::ThreadCount();
  {
    PrinterPort port;
    for (int i = 0; i < 1000; ++i) {
      HANDLE handle = INVALID_HANDLE_VALUE;
      PortKind found = PortKindNone;
      ASSERT_EQ(port.OpenByPrinterName(name, &handle, &found, 0, kNetworkLocate), 1) << i;
      BYTE reply[64];
      BYTE* buffer = reply;
      DWORD length = sizeof reply;
      ASSERT_EQ(port.Exchange(&handle, found, command, sizeof command, &buffer, &length), 40) << i;
    }
  }
  // The printer ends its side of each link a moment after the port has ended its own.
  for (int i = 0; i < 100 && printer->OpenLinks() > 0; ++i) Sleep(100);
  for (int i = 0; i < 100 && wt::ThreadCount() > threads; ++i) Sleep(100);
  EXPECT_EQ(printer->OpenLinks(), 0);
  EXPECT_EQ(wt::OpenDescriptorCount(), descriptors);
  EXPECT_LE(wt::ThreadCount(), threads);
}

INSTANTIATE_TEST_SUITE_P(EachKind, Cycles,
                         ::testing::Values(PortKindUsb, PortKindTcpIp, PortKindHid),
                         [](const ::testing::TestParamInfo<PortKind>& param) {
                           return param.param == PortKindUsb     ? std::string("Usb")
                                  : param.param == PortKindTcpIp ? std::string("TcpIp")
                                                                 : std::string("Hid");
                         });

}  // namespace
}  // namespace printercomm
