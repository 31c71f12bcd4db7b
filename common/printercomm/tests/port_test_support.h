// A simulated printer attached over every port kind, for the printer port's tests: one
// printer serving a USB endpoint, a HID endpoint, TCP port 9100 and UDP port 1901 on the
// test's own address, and a spooler printer for each kind.
#pragma once

#include <winsock2.h>

#include "v820sim/printer.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"

#include <filesystem>
#include <memory>
#include <string>
#include <wide_string.h>

namespace printercomm::testing {

inline constexpr WCHAR kUsbPrinter[] = TEXT("V820 USB");
inline constexpr WCHAR kTcpPrinter[] = TEXT("V820 TCP");
inline constexpr WCHAR kHidPrinter[] = TEXT("V820 HID");
inline constexpr uint16_t kHidProduct = 0x0055;

inline std::unique_ptr<v820sim::Printer> AttachPrinter(const std::filesystem::path& root,
                                                       const std::string& address,
                                                       v820sim::PrinterConfig config = {}) {
  namespace wt = winplat::testing;
  config.address = address;
  config.usb_socket = (root / "usb.sock").string();
  config.hid_socket = (root / "hid.sock").string();
  auto printer = std::make_unique<v820sim::Printer>(config);
  if (!printer->Start()) return nullptr;
  wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
  wt::AddPrinter({.name = kUsbPrinter, .port = TEXT("USB001")});
  const WideString tcpPort = TEXT("IP_") + WideString(address.begin(), address.end());
  wt::AddTcpIpPort(tcpPort, address);
  wt::AddPrinter({.name = kTcpPrinter, .port = tcpPort});
  wt::AddHidDevice({.name = "hid",
                    .socket = config.hid_socket,
                    .product_id = kHidProduct,
                    .input_length = config.hid_input_length,
                    .output_length = config.hid_output_length});
  wt::AddHidPort(TEXT("HID1"), 0x0471, kHidProduct);
  wt::AddPrinter({.name = kHidPrinter, .port = TEXT("HID1")});
  // The search for the network interface is a broadcast from the machine's own address.
  wt::SetBroadcastAddress(address);
  return printer;
}

}  // namespace printercomm::testing
