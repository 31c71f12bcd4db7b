// The print tests' simulated printer and what it received: a printer on USB001 of the test
// machine that keeps its jobs as files, and those files read back as the printer reads them.
#pragma once

#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/machine.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "v820sim/printer.h"

namespace printed_card {

// The socket of the machine's USB001 port.
inline std::string UsbSocket(const winplat::testing::ScopedMachine& machine) {
  return (machine.Root() / "usb.sock").string();
}

// A printer at `address` on the machine's USB001 that serves no network port another test
// could want, and keeps its jobs under "printed".
inline v820sim::PrinterConfig UsbPrinterConfig(const winplat::testing::ScopedMachine& machine,
                                               const char* address) {
  v820sim::PrinterConfig config;
  config.address = address;
  config.udp_port = 0;
  config.tcp_port = 0;
  config.usb_socket = UsbSocket(machine);
  config.job_dir = (machine.Root() / "printed").string();
  return config;
}

// The printer started; null when it did not start.
inline std::unique_ptr<v820sim::Printer> StartPrinter(const v820sim::PrinterConfig& config) {
  std::filesystem::create_directories(config.job_dir);
  auto printer = std::make_unique<v820sim::Printer>(config);
  if (!printer->Start()) return nullptr;
  return printer;
}

// The print data of the job file, as the printer reads it; the test fails where it does not read.
inline sim::stream::Stream ReadJobFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  sim::stream::Stream stream;
  sim::stream::Error error;
  EXPECT_TRUE(sim::stream::ReadStream(data, stream, error))
      << path << ": " << error.offset << ": " << error.message;
  return stream;
}

// The one job the printer received within 10 seconds; empty (and the test failed) otherwise.
inline sim::stream::Stream ReadOnlyJob(v820sim::Printer& printer) {
  const std::vector<std::string> files = printer.WaitForJobFiles(1, 10000);
  if (files.size() != 1) {
    ADD_FAILURE() << files.size() << " jobs reached the printer";
    return {};
  }
  return ReadJobFile(files[0]);
}

// The sum of the plane bytes of the side's panels named `name`.
inline long long PanelInk(const sim::stream::Side& side, const char* name) {
  long long sum = 0;
  for (const sim::stream::Panel& panel : side.panels)
    if (panel.header.name == name)
      for (uint8_t v : panel.plane) sum += v;
  return sum;
}

}  // namespace printed_card
