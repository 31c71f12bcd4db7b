// A HID printer for a test: the simulated printer's endpoint, listed on the machine.
#pragma once

#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/devices.h"

#include <filesystem>
#include <memory>
#include <string>
#include <wide_string.h>

namespace printercomm::testing {

struct HidPrinter {
  std::unique_ptr<v820sim::Printer> printer;
  WideString path;
};

// Serves a HID printer at root/<name>.sock (its network side on an address of its own) and
// lists it; no printer when it cannot be started.
inline HidPrinter StartHidPrinter(const std::filesystem::path& root, const std::string& name,
                                  winplat::testing::HidDeviceSpec spec) {
  v820sim::PrinterConfig config;
  config.address = winplat::testing::FreeLoopbackAddress();
  config.hid_socket = (root / (name + ".sock")).string();
  config.hid_input_length = spec.input_length;
  config.hid_output_length = spec.output_length;
  auto printer = std::make_unique<v820sim::Printer>(config);
  if (!printer->Start()) return {};
  spec.name = name;
  spec.socket = config.hid_socket;
  std::string path = winplat::testing::AddHidDevice(spec);
  return {std::move(printer), WideString(path.begin(), path.end())};
}

}  // namespace printercomm::testing
