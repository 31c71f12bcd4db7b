// The fixture of the status window tests: TLV820SM.exe as a logon starts it, printer "V820"
// on USB001, fed by an outside sender of status reports.
#pragma once

#include "installed_monitor.h"
#include "process_use.h"
#include "resource.h"
#include "status_monitor_services.h"
#include "status_sender.h"
#include "unique_handle.h"
#include "unique_printer.h"

#include <windows.h>
#include <wide_string.h>
#include <winspool.h>

#include <png.h>

#include <gtest/gtest.h>
#include <winplat_testing/built_files.h>
#include <winplat_testing/clock.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/lists.h>
#include <winplat_testing/logon.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/window_reads.h>
#include <winplat_testing/windows.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace status_window_testing {

namespace fs = std::filesystem;
namespace wt = winplat::testing;
using process_use::ThreadsOf;
using statussend::ReadReply;
using statussend::SendStatusReport;

constexpr const WCHAR* kTitle = TEXT("V820 Status Monitor");
#if defined(__SANITIZE_THREAD__)
constexpr double kMonitorClockScale = 5;
#else
constexpr double kMonitorClockScale = 20;
#endif
// The simulated milliseconds that `realMs` of real time are on the clock at its scale now.
inline DWORD SimulatedMs(DWORD realMs) {
  const auto secondTakes = wt::RealDuration(std::chrono::seconds(1));
  return static_cast<DWORD>(realMs * (1e9 / static_cast<double>(secondTakes.count())));
}
// How long a wait for what must come lasts: 20 s of real time at any scale, ample for a
// process start on a loaded machine, and short of the tests' time limit.
inline DWORD LongWaitMs() {
  return SimulatedMs(20000);
}

inline bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = LongWaitMs()) {
  return wt::WaitUntil(condition, timeoutMs);
}

// The machine's top-level windows titled `title`, visible or not.
inline std::vector<HWND> WindowsTitled(const WideString& title) {
  std::vector<HWND> found;
  for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, title.c_str()); w;
       w = FindWindowExW(nullptr, w, nullptr, title.c_str()))
    found.push_back(w);
  return found;
}

inline WideString ControlText(HWND window, int id) {
  return wt::WindowText(wt::FindControl(window, id));
}

inline fs::path PicturePath(const std::string& name) {
  return wt::TestPicturePath(name);
}

// The status edit's background while an error is shown.
constexpr COLORREF kOrange = 0x009AFF;

inline WideString U16(const std::string& text) {
  return WideString(text.begin(), text.end());
}

// A job's id as the status reports write it.
inline WideString Job(uint32_t id) {
  return U16(std::to_string(id));
}

inline bool RemoveSpooledJob(DWORD jobId) {
  UniquePrinterHandle printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), nullptr)) return false;
  return SetJobW(printer.Get(), jobId, 0, nullptr, JOB_CONTROL_DELETE) != FALSE;
}

// The colour of the status edit's lower left, where no text is, as a picture of the window
// shows it. The picture looked at is kept as `keepAs` when that is given.
inline std::optional<COLORREF> StatusBackground(HWND window, const std::string& keepAs = {}) {
  // Among the test's pictures (a folder others may share), removed once read.
  const fs::path file = PicturePath("status_bk_" + std::to_string(getpid()) + ".png");
  struct Removed {
    const fs::path& file;
    ~Removed() {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  } removed{file};
  if (!wt::SaveWindowPng(window, file.string())) return std::nullopt;
  if (!keepAs.empty()) fs::copy_file(file, PicturePath(keepAs), fs::copy_options::overwrite_existing);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
  const std::optional<RECT> outer = wt::WindowRectOf(window);
  const std::optional<RECT> edit = wt::WindowRectOf(wt::FindControl(window, IDC_STATUS_EDIT));
  if (!outer || !edit) return std::nullopt;
  const LONG x = edit->left - outer->left + 8;
  const LONG y = edit->bottom - outer->top - 6;
  if (x < 0 || y < 0 || x >= static_cast<LONG>(png.width) || y >= static_cast<LONG>(png.height))
    return std::nullopt;
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * png.width + static_cast<size_t>(x)) * 3];
  return RGB(p[0], p[1], p[2]);
}

inline fs::path SystemDirectory(wt::ScopedMachine& machine) {
  return machine.Root() / "c" / "Windows" / "System32";
}

class StatusWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Submission times show in a fixed zone, an hour east of UTC.
    setenv("TZ", "CET-1", 1);
    tzset();
    ASSERT_EQ(status_monitor_testing::InstallStatusMonitor(machine_.Root(), STATUS_MONITOR_PROGRAM),
              "");
    wt::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001")});
    // A job of the printer, which keeps its window open.
    GetLocalTime(&beforeJob_);
    job_ = wt::QueueJob({.document = TEXT("card.png")});

    std::vector<wt::LoggedOnProgram> started = wt::LogOn();
    ASSERT_EQ(started.size(), 1u);
    monitor_.Reset(started[0].process);
    monitorId_ = started[0].processId;
    ASSERT_TRUE(monitor_);
    ASSERT_TRUE(WaitFor([] { return WaitNamedPipeW(kStatusPipeName, 100) != FALSE; }));
  }
  void TearDown() override {
    if (!monitor_) return;
    Send(kExitStatusMessage);
    EXPECT_TRUE(wt::WaitForProcessEnd(monitor_.Get(), LongWaitMs()));
  }

  static void Send(const WideString& message) {
    EXPECT_TRUE(SendStatusReport(message, ReadReply::No, kStatusPipeName).sent) << "message sent";
  }

  // Opens the printer's window with a first report and waits until a user sees it.
  static HWND OpenWindow(const WideString& report) {
    Send(report);
    HWND window = wt::WaitForWindow(kTitle, LongWaitMs());
    if (window) wt::WaitIdle(window, LongWaitMs());
    return window;
  }

  wt::ScopedMachine machine_;
  // The platform's input waits and the monitor's own waits pass fast, as long as the pipe's 5 s
  // for a connected client's message stay longer than a loaded machine keeps the test's sender
  // between its connection and its write.
  wt::ScopedClockScale clock_{kMonitorClockScale};
  UniqueKernelHandle monitor_;
  uint32_t job_ = 0;
  // The local time just before job J was queued.
  SYSTEMTIME beforeJob_{};
  DWORD monitorId_ = 0;
};

// On the clock of real time, for what the program must do within seconds of its own: on the
// fast clock a window's start on a loaded machine can take longer than those seconds.
class StatusWindowInRealTime : public StatusWindow {
 protected:
  wt::ScopedClockScale realTime_{1};
};

}  // namespace status_window_testing
