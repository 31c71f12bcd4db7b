// The print tests' simulated printer and what it received: a printer on USB001 of the test
// machine that keeps its jobs as files, and those files read back as the printer reads them;
// the jobs' settings, and the document sheet of the printer core's UI side they come from.
#pragma once

#include <windows.h>
#include <compstui.h>
#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/addresses.h>
#include <winplat_testing/devices.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printer_core/printer_core.h"
#include "printer_core/printer_ui.h"
#include "private_devmode.h"
#include "unique_printer.h"
#include "v820sim/printer.h"

namespace printed_card {

// The socket of the machine's USB001 port.
inline std::string UsbSocket(const winplat::testing::ScopedMachine& machine) {
  return (machine.Root() / "usb.sock").string();
}

// A printer on the machine's USB001, at a loopback address of its own where it serves no fixed
// port, that keeps its jobs under "printed".
inline v820sim::PrinterConfig UsbPrinterConfig(const winplat::testing::ScopedMachine& machine) {
  v820sim::PrinterConfig config;
  config.address = winplat::testing::FreeLoopbackAddress();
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
  const v820sim::Bytes data = v820sim::JobFileBytes(path);
  sim::stream::Stream stream;
  sim::stream::Error error;
  EXPECT_TRUE(sim::stream::ReadStream(data, stream, error))
      << path << ": " << error.offset << ": " << error.message;
  return stream;
}

// The one job the printer received within a minute beyond the job files `before` it had; empty
// (and the test failed) otherwise.
inline sim::stream::Stream ReadNewJob(v820sim::Printer& printer,
                                      const std::vector<std::string>& before) {
  const std::vector<std::string> files = printer.WaitForJobFiles(before.size() + 1, 60000);
  std::string job;
  for (const std::string& file : files)
    if (std::find(before.begin(), before.end(), file) == before.end()) job = file;
  if (files.size() != before.size() + 1 || job.empty()) {
    ADD_FAILURE() << static_cast<long>(files.size()) - static_cast<long>(before.size())
                  << " jobs reached the printer";
    return {};
  }
  return ReadJobFile(job);
}

// The one job the printer received within a minute; empty (and the test failed) otherwise.
inline sim::stream::Stream ReadOnlyJob(v820sim::Printer& printer) {
  return ReadNewJob(printer, {});
}

// The sum of the plane bytes of the side's panels named `name`.
inline long long PanelInk(const sim::stream::Side& side, const char* name) {
  long long sum = 0;
  for (const sim::stream::Panel& panel : side.panels)
    if (panel.header.name == name)
      for (uint8_t v : panel.plane) sum += v;
  return sum;
}

// A test machine with the simulated printer on USB001 and the printer "V820" on that port.
class UsbPrinterTest : public ::testing::Test {
 protected:
  // Starts the printer of `config` and adds it and "V820" to the machine; the test fails where
  // the printer does not start.
  void StartUsbPrinter(const v820sim::PrinterConfig& config) {
    printer_ = StartPrinter(config);
    ASSERT_TRUE(printer_);
    winplat::testing::AddUsbPrinter({.name = "v820", .socket = config.usb_socket});
    winplat::testing::AddPrinter({});
  }
  // Opens "V820" into handle_, closed with the test.
  void OpenV820() {
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), handle_.Put(), nullptr));
  }

  winplat::testing::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  UniquePrinterHandle handle_;
};

// Job options that print portrait with `duplex`, the job's private settings then changed by
// `change`.
inline printer_core::JobOptions PortraitJob(short duplex,
                                            std::function<void(PrivateDevmode&)> change) {
  printer_core::JobOptions options;
  options.configure = [duplex, change](DEVMODEW& publicDm, BYTE* privateDm) {
    publicDm.dmOrientation = DMORIENT_PORTRAIT;
    publicDm.dmDuplex = duplex;
    change(*reinterpret_cast<PrivateDevmode*>(privateDm));
  };
  return options;
}

// Job options that print portrait with `duplex` and the settings `settings` (kept by
// reference). The printer's ribbon is taken, so no ribbon question holds the job.
inline printer_core::JobOptions JobWith(const PrivateDevmode& settings, short duplex) {
  return PortraitJob(duplex, [&settings](PrivateDevmode& job) {
    std::memcpy(&job, &settings, sizeof(PrivateDevmode));
    job.AutoRbCheck = 1;
  });
}

// The document sheet of the printer core's UI side for "V820", shown on a thread of its own:
// TLV820UI.dll loaded and its session started on the printer, the sheet started from the
// session's settings with no ribbon check and no status monitor, so that nothing asks or waits.
class DocumentSheetRun {
 public:
  // Started() is false (and the test failed) when the plug-in or its session did not start.
  explicit DocumentSheetRun(HANDLE printer) {
    std::string error;
    driver_ = printer_core::UiDriver::Load(TEXT("TLV820UI.dll"), &error);
    if (!driver_) {
      ADD_FAILURE() << error;
      return;
    }
    session_ = printer_core::UiSession::Start(*driver_, printer, TEXT("V820"), &error);
    if (!session_) {
      ADD_FAILURE() << error;
      return;
    }
    start_ = session_->DevMode();
    StartPrivate().AutoRbCheck = 0;
    StartPrivate().IsSmEnable = 0;
  }
  // A sheet that a failed check left open is cancelled.
  ~DocumentSheetRun() {
    if (sheet_ && IsWindow(sheet_))
      winplat::testing::PressSheetButton(sheet_, winplat::testing::SheetButton::Cancel);
  }
  DocumentSheetRun(const DocumentSheetRun&) = delete;
  DocumentSheetRun& operator=(const DocumentSheetRun&) = delete;

  bool Started() const { return session_ != nullptr; }
  // The settings the sheet starts from, to change before Show.
  printer_core::CoreDevMode& Start() { return start_; }
  PrivateDevmode& StartPrivate() { return *reinterpret_cast<PrivateDevmode*>(start_.Private()); }

  // Shows the sheet on the tab `tab`: the tab's page, or null (and the test failed).
  HWND Show(const WCHAR* tab) {
    shown_ = std::async(std::launch::async,
                        [this] { return session_->DocumentSheet(nullptr, &start_, 0); });
    sheet_ = winplat::testing::WaitForSheet(printer_core::DocumentSheetCaption(TEXT("V820")));
    if (!sheet_) {
      ADD_FAILURE() << "the document sheet did not show";
      return nullptr;
    }
    if (!winplat::testing::SwitchSheetTab(sheet_, tab)) {
      ADD_FAILURE() << "the sheet has no tab of that title";
      return nullptr;
    }
    HWND page = winplat::testing::ReadSheet(sheet_).currentPage;
    EXPECT_TRUE(page);
    return page;
  }
  HWND Sheet() const { return sheet_; }

  // Presses OK and ends the session: the settings the sheet applied, or none (and the test
  // failed) when it did not end with OK.
  std::optional<PrivateDevmode> PressOk() {
    const bool pressed =
        winplat::testing::PressSheetButton(sheet_, winplat::testing::SheetButton::Ok);
    EXPECT_TRUE(pressed);
    if (!pressed) return std::nullopt;
    printer_core::SheetResult result = shown_.get();
    sheet_ = nullptr;
    EXPECT_EQ(result.result, CPSUI_OK);
    if (result.result != CPSUI_OK) return std::nullopt;
    const PrivateDevmode applied =
        *reinterpret_cast<const PrivateDevmode*>(result.devMode.Private());
    session_.reset();
    return applied;
  }

 private:
  std::unique_ptr<printer_core::UiDriver> driver_;
  std::unique_ptr<printer_core::UiSession> session_;
  printer_core::CoreDevMode start_;
  std::future<printer_core::SheetResult> shown_;
  HWND sheet_ = nullptr;
};

}  // namespace printed_card
