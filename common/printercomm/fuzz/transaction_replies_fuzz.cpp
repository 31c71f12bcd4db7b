// The replies of a printer to the transactions, as a faulty or hostile device may send them:
// the input picks the port kind and the call, and gives the reply the simulated printer sends
// to the next command (over HID also one raw input report, whose length field is the
// device's).
#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using printercomm::PortKind;

const WCHAR* PrinterOf(PortKind kind) {
  switch (kind) {
    case printercomm::PortKindUsb:
      return printercomm::testing::kUsbPrinter;
    case printercomm::PortKindTcpIp:
      return printercomm::testing::kTcpPrinter;
    default:
      return printercomm::testing::kHidPrinter;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  static winplat::testing::ScopedClockScale fast(50);
  static std::unique_ptr<v820sim::Printer> printer = [] {
    auto attached = printercomm::testing::AttachPrinter(machine.Root(),
                                                        winplat::testing::FreeLoopbackAddress());
    if (!attached) std::abort();
    attached->SetRestartMs(0);
    return attached;
  }();
  if (size < 3) return 0;
  constexpr PortKind kKinds[] = {printercomm::PortKindUsb, printercomm::PortKindTcpIp,
                                 printercomm::PortKindHid, printercomm::PortKindHid};
  const int kindIndex = data[0] % 4;
  const PortKind kind = kKinds[kindIndex];
  const int call = data[1] % 4;
  const DWORD callerSize = data[2];
  const std::vector<uint8_t> reply(data + 3, data + size);
  // A raw report stands for the reply over HID; the others are framed by the printer.
  if (kindIndex == 3)
    printer->QueueHidReport(reply);
  else
    printer->QueueReply(reply);

  printercomm::PrinterPort port;
  HANDLE handle = INVALID_HANDLE_VALUE;
  PortKind found = printercomm::PortKindNone;
  if (port.OpenByPrinterName(PrinterOf(kind), &handle, &found, 0, printercomm::kNetworkLocate) !=
      1)
    return 0;
  // The status read: a command every link carries.
  const BYTE command[] = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};
  BYTE* buffer = nullptr;
  DWORD length = 0;
  std::unique_ptr<BYTE[]> callers;
  if (call == 1) {
    callers = std::make_unique<BYTE[]>(callerSize);
    buffer = callers.get();
    length = callerSize;
  }
  int result = 0;
  switch (call) {
    case 0:
    case 1:
      result = port.Exchange(&handle, kind, command, sizeof command, &buffer, &length);
      break;
    case 2:
      result = port.ExchangeAfterDelay(&handle, kind, command, sizeof command, &buffer, &length, 1);
      break;
    case 3: {
      DWORD written = 0;
      if (port.Write(&handle, kind, command, sizeof command, &written) > 0)
        result = port.Read(&handle, kind, &buffer, &length);
      break;
    }
  }
  if (result > static_cast<int>(printercomm::kReceiveLimit)) std::abort();
  if (!callers && buffer) {
    if (length != static_cast<DWORD>(result)) std::abort();
    delete[] buffer;
  }
  port.Close(&handle, kind, 0);
  return 0;
}
