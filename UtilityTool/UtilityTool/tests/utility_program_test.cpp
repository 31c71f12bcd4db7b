// "TLV820 UtilityTool.exe" as the Maintenance page starts it: its quoted path, a blank and the
// printer name, found afterwards by its window title.
#include <windows.h>
#include <wide_string.h>

#include <gtest/gtest.h>
#include <winplat_testing/addresses.h>
#include <winplat_testing/built_files.h>
#include <winplat_testing/clock.h>
#include <winplat_testing/devices.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/logon.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/ports.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "resource.h"
#include "unique_handle.h"
#include "utility_services.h"
#include "v820sim/printer.h"

namespace {

namespace fs = std::filesystem;
namespace wt = winplat::testing;

constexpr WCHAR kDriverFolder[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
// The tests' clock: the HID link's 5000 ms reply wait keeps over a second and a half of real
// time.
constexpr double kClockScale = 3;
// Simulated milliseconds, 30 s of real time: ample for a process start on a loaded machine.
constexpr DWORD kLongWaitMs = 90000;

class UtilityProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = machine_.Root() / "c/Windows/System32/spool/drivers/x64/3";
    fs::create_directories(folder);
    fs::copy_file(winplat::testing::BuiltFile(UTILITY_PROGRAM), folder / "TLV820 UtilityTool.exe",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (!process_) return;
    if (!wt::WaitForProcessEnd(process_.Get(), 0)) {
      if (HWND window = FindWindowW(nullptr, title_.c_str())) PostMessageW(window, WM_CLOSE, 0, 0);
      if (!wt::WaitForProcessEnd(process_.Get(), kLongWaitMs)) TerminateProcess(process_.Get(), 1);
    }
  }

  // Starts the program with `arguments` after its quoted path; false when it did not start.
  [[nodiscard]] bool Start(const WideString& arguments) {
    WideString commandLine(1, TEXT('"'));
    commandLine.append(kDriverFolder)
        .append(TEXT("\\"))
        .append(kUtilityProgram)
        .append(1, TEXT('"'));
    if (!arguments.empty()) commandLine.append(1, TEXT(' ')).append(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
      return false;
    const UniqueThread thread(info.hThread);
    process_.Reset(info.hProcess);
    return true;
  }

  // Waits for the top-level window of exactly this title; null when the program ended
  // first or none came.
  HWND WaitForTitle(const WideString& title) {
    title_ = title;
    HWND window = nullptr;
    wt::WaitUntil(
        [&] {
          window = FindWindowW(nullptr, title.c_str());
          return window || wt::WaitForProcessEnd(process_.Get(), 0);
        },
        kLongWaitMs);
    return window;
  }

  // The first read of a printer the machine does not have fails: its box's text, answered
  // with OK; empty when no box came.
  static WideString AnswerFirstBox() {
    auto box = wt::WaitForMessageBox(kLongWaitMs);
    if (!box) return {};
    wt::AnswerMessageBox(box->hwnd, IDOK);
    return box->text;
  }

  bool EndsOnClose(HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    return wt::WaitForProcessEnd(process_.Get(), kLongWaitMs, &exitCode);
  }

  wt::ScopedMachine machine_;
  wt::ScopedClockScale fast_{kClockScale};
  UniqueKernelHandle process_;
  WideString title_;
};

TEST_F(UtilityProgramTest, HidPrinterKeepsTheTemplateTextsAndIsFoundByItsTitle) {
  v820sim::PrinterConfig config;
  config.address = wt::FreeLoopbackAddress();
  config.hid_socket = (machine_.Root() / "hid.sock").string();
  v820sim::Printer printer(config);
  ASSERT_TRUE(printer.Start());
  wt::AddHidDevice(
      {.name = "hid", .socket = config.hid_socket, .vendor_id = 0x2867, .product_id = 0x00AB});
  wt::AddHidPort(TEXT("HID1"), 0x2867, 0x00AB);
  wt::AddPrinter({.name = TEXT("V820 HID"), .port = TEXT("HID1")});

  ASSERT_TRUE(Start(TEXT("V820 HID")));
  HWND window = WaitForTitle(TEXT("V820 HID_UtilityTool"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(wt::WindowText(wt::FindControl(window, IDC_MAIN_ITEM_LABEL)), TEXT("Main Item List:"));
  EXPECT_EQ(wt::WindowText(wt::FindControl(window, IDC_USER_MODE)), TEXT("Client Mode"));
  EXPECT_TRUE(EndsOnClose(window));
}

TEST_F(UtilityProgramTest, CommandLineIsThePrinterNameWhole) {
  const struct {
    const char* what;
    WideString name, title;
  } opening[] = {
      // Nothing after the path: the empty name, and a dialog that still opens.
      {"empty", TEXT(""), TEXT("UtilityTool")},
      // Quotes and blanks are part of the name as they stand.
      {"quoted", TEXT("\"V820\"  on  desk "),
       TEXT("\"V820\"  on  desk ") + WideString(kUtilityTitleSuffix)},
      // A name of 259 characters, as long as one can be, is used whole.
      {"longest", WideString(static_cast<size_t>(kUtilityMaxPrinterName), TEXT('y')),
       WideString(static_cast<size_t>(kUtilityMaxPrinterName), TEXT('y')) + kUtilityTitleSuffix},
  };
  for (const auto& c : opening) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Start(c.name));
    HWND window = WaitForTitle(c.title);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(
        AnswerFirstBox(),
        TEXT("The connection is interrupted. Check the cable and printer, then try again later. "));
    // A program that did not end is ended by TearDown.
    ASSERT_TRUE(EndsOnClose(window));
    process_.Reset();
  }

  // A name longer than 259 characters is refused: the program ends without a window.
  WideString tooLong(static_cast<size_t>(kUtilityMaxPrinterName) + 1, TEXT('x'));
  ASSERT_TRUE(Start(tooLong));
  EXPECT_TRUE(wt::WaitForProcessEnd(process_.Get(), kLongWaitMs));
  EXPECT_EQ(FindWindowW(nullptr, (tooLong + kUtilityTitleSuffix).c_str()), nullptr);
}

}  // namespace
