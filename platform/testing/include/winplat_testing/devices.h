// Devices of the simulated machine, as a test plugs them in.
#pragma once

#include <cstdint>
#include <string>

namespace winplat::testing {

struct HidDeviceSpec {
  std::string name;    // unique on the machine; part of the interface path
  std::string socket;  // the endpoint that serves the device (SOCK_SEQPACKET)
  uint16_t vendor_id = 0x0471;
  uint16_t product_id = 0x0001;
  uint16_t version = 0x0100;
  uint16_t input_length = 65;  // report lengths, report id byte included
  uint16_t output_length = 65;
  uint16_t feature_length = 0;
  // One value capability per report type over these usages, and this many button
  // capabilities.
  uint16_t usage_min = 1;
  uint16_t usage_max = 1;
  uint16_t button_caps = 0;
};

// Lists the device on the machine; its interface path is returned (UTF-8).
std::string AddHidDevice(const HidDeviceSpec& spec);

struct UsbPrinterSpec {
  std::string name;    // unique on the machine; part of the interface path
  std::string socket;  // the endpoint that serves the device (SOCK_SEQPACKET)
  uint16_t vendor_id = 0x0471;
  uint16_t product_id = 0x0001;
  uint32_t port_number = 1;  // the interface's "Port Number"; its spooler port is USB%03d
};

// Lists a USB printer-class device, its "Port Number" below the interface class's registry
// key and its spooler port; its interface path is returned (UTF-8).
std::string AddUsbPrinter(const UsbPrinterSpec& spec);
void RemoveDevice(const std::string& name);

}  // namespace winplat::testing
