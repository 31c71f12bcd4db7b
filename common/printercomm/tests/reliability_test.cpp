// Many open-exchange-close cycles leave nothing behind.
#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "test_clock.h"
#include "test_names.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/process.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

namespace printercomm {
namespace {

namespace wt = winplat::testing;

struct CycleCase {
  PortKind kind;
  double scale;  // the clock's while the cycles run
  int ports;     // ports that share the cycles, side by side
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << testing::PortKindName(c.kind); }

// The cycles of a kind run on several ports side by side, each port its share in turn. USB and
// HID cycles wait only for the printer's answers: their clock stays as it is. A TCP/IP exchange
// polls for its reply every 200 ms: on a clock five times as fast, where the five-second reply
// limit keeps a second (a segment lost on a loaded machine's loopback is sent again only after
// 200 ms to a second of real time). Under the thread sanitizer a cycle costs the processor far
// more than it waits, and its replies come late: two ports only, USB and HID on a clock at half
// speed, where their reply waits of a second keep two, and TCP/IP on one twice as fast, where the
// reply limit keeps two and a half seconds.
std::vector<CycleCase> CycleCases() {
  if (testing::kThreadSanitizer)
    return {{PortKindUsb, 0.5, 2}, {PortKindTcpIp, 2, 2}, {PortKindHid, 0.5, 2}};
  return {{PortKindUsb, 1, 4}, {PortKindTcpIp, 5, 10}, {PortKindHid, 1, 4}};
}

class Cycles : public ::testing::TestWithParam<CycleCase> {};

TEST_P(Cycles, AThousandLeaveNoDescriptorOrThreadBehind) {
  constexpr int kCycles = 1000;
  const CycleCase& c = GetParam();
  wt::ScopedMachine machine;
  auto printer = testing::AttachPrinter(machine.Root(), wt::FreeLoopbackAddress());
  ASSERT_TRUE(printer);
  const WCHAR* name = c.kind == PortKindUsb     ? testing::kUsbPrinter
                         : c.kind == PortKindTcpIp ? testing::kTcpPrinter
                                                   : testing::kHidPrinter;
  const BYTE command[] = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};
  const int descriptors = wt::OpenDescriptorCount();
  const int threads = wt::ThreadCount();
  std::atomic<int> done{0}, begun{0};
  std::atomic<bool> failed{false};
  // A port's share of the cycles; the first that fails ends it.
  auto cycle = [&](int count) {
    PrinterPort port;
    for (int i = 0; i < count; ++i) {
      HANDLE handle = INVALID_HANDLE_VALUE;
      PortKind found = PortKindNone;
      const int opened = port.OpenByPrinterName(name, &handle, &found, 0, kNetworkLocate);
      if (opened != 1) {
        ADD_FAILURE() << "open " << i << " gave " << opened;
        failed = true;
        return;
      }
      BYTE reply[64];
      BYTE* buffer = reply;
      DWORD length = sizeof reply;
      const int exchanged =
          port.Exchange(&handle, found, command, sizeof command, &buffer, &length);
      if (exchanged != 40) {
        ADD_FAILURE() << "exchange " << i << " gave " << exchanged;
        failed = true;
        return;
      }
      ++done;
      if (i == 0) ++begun;
    }
  };
  {
    wt::ScopedClockScale clock(c.scale);
    // The ports start one by one, each once the one before has ended its first cycle (or
    // failed): a loaded machine under a sanitizer is slow to start many links at once.
    std::vector<std::thread> ports;
    for (int p = 0; p < c.ports; ++p) {
      ports.emplace_back(cycle, kCycles / c.ports);
      wt::WaitUntil([&] { return begun.load() > p || failed.load(); });
    }
    for (std::thread& t : ports) t.join();
  }
  ASSERT_EQ(done.load(), kCycles);
  // The printer ends its side of each link a moment after the port has ended its own, and a
  // joined thread may take a moment to leave the process's task list.
  EXPECT_TRUE(wt::WaitUntil([&] { return printer->OpenLinks() == 0; }));
  EXPECT_TRUE(wt::WaitUntil([&] { return wt::ThreadCount() <= threads; }));
  EXPECT_EQ(printer->OpenLinks(), 0);
  EXPECT_EQ(wt::OpenDescriptorCount(), descriptors);
  EXPECT_LE(wt::ThreadCount(), threads);
}

INSTANTIATE_TEST_SUITE_P(EachKind, Cycles, ::testing::ValuesIn(CycleCases()),
                         [](const ::testing::TestParamInfo<CycleCase>& param) {
                           return testing::PortKindName(param.param.kind);
                         });

}  // namespace
}  // namespace printercomm
