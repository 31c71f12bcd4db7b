// The package installed in a fresh machine's driver folder, the printer "V820" on USB to the
// simulated printer, the document sheet shown through the printer core's UI side as an
// application opens it, and cards printed through the printer core from the printer's stored
// default DEVMODE.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "printer_stream/stream.h"
#include "private_devmode.h"
#include "unique_printer.h"
#include "v820sim/printer.h"

namespace ui_test {

inline constexpr WCHAR kDriverFolder[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
inline constexpr WCHAR kSheetCaption[] = TEXT("V820 Printing Preferences");
inline constexpr const WCHAR* kCr80Extra = TEXT("CR80-Extra(56.0 x 89.4 mm)");
// Simulated milliseconds a window's thread may take to handle its input, ample on a loaded
// machine.
inline constexpr DWORD kIdleWaitMs = 60000;

class InstalledSheet : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The simulated printer with this identity block on USB001, the printer "V820" on it, serving
  // on a loopback address of its own; the test fails (fatally) where that cannot be done.
  void StartPrinter(const std::array<uint8_t, 256>& identity);
  static std::array<uint8_t, 256> Identity() { return v820sim::PrinterConfig::DefaultIdentity(); }

  // Opens the document sheet from the printer's default DEVMODE on a thread of its own (the
  // application's DocumentPropertiesW with DM_IN_PROMPT); the sheet's window, or null.
  HWND ShowSheet();
  // Presses OK or Cancel and waits for DocumentPropertiesW's answer (-1 on time-out).
  LONG CloseSheet(winplat::testing::SheetButton button);
  // The page of the sheet with that title, switched to; null when it cannot be shown.
  HWND ShowPage(const WideString& title);

  // The printer's stored default DEVMODE, public and private part.
  std::vector<BYTE> DefaultDevMode();
  static const DEVMODEW& PublicOf(const std::vector<BYTE>& devMode) {
    return *reinterpret_cast<const DEVMODEW*>(devMode.data());
  }
  static const PrivateDevmode& PrivateOf(const std::vector<BYTE>& devMode) {
    return *reinterpret_cast<const PrivateDevmode*>(devMode.data() + sizeof(DEVMODEW));
  }

  // Prints the demo's sample card through the printer core and reads back the stream that
  // reached the simulated printer; false with a failure recorded when any step fails.
  bool PrintSampleCard(sim::stream::Stream& printed);

  // The window as a PNG among the test's pictures.
  static void SavePicture(HWND window, const std::string& name);

  winplat::testing::ScopedMachine machine_;
  std::filesystem::path folder_;  // the driver folder on the host
  std::unique_ptr<v820sim::Printer> printer_;
  UniquePrinterHandle handle_;  // the printer, all access
  HWND sheet_ = nullptr;
  std::vector<BYTE> out_;
  std::future<LONG> answer_;
};

}  // namespace ui_test
