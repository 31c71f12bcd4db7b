// Job cancelling, the reconnect after a lost printer and the window's close, on the real
// program.
#include "status_window_fixture.h"

#include <v820sim/hanging_up_endpoint.h>
#include <v820sim/printer.h>
#include <winplat_testing/addresses.h>
#include <winplat_testing/devices.h>

#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <wide_string.h>

namespace {

using namespace status_window_testing;

// The ids of the printer's jobs as the spooler lists them.
std::vector<DWORD> SpooledJobIds() {
  std::vector<DWORD> ids;
  UniquePrinterHandle printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), nullptr)) return ids;
  DWORD needed = 0, count = 0;
  EnumJobsW(printer.Get(), 0, 100, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
  if (EnumJobsW(printer.Get(), 0, 100, 2, buffer.data(), needed, &needed, &count)) {
    const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) ids.push_back(jobs[i].JobId);
  }
  return ids;
}

// Answers the select-a-job box a click on Cancel Job opened; true when there was one.
bool AnswerSelectBox() {
  for (const wt::MessageBoxInfo& box : wt::OpenMessageBoxes()) {
    if (box.text != TEXT("Select a print job please !")) continue;
    wt::AnswerMessageBox(box.hwnd, IDOK);
    return true;
  }
  return false;
}

// Notes the simulated tick of each link the switched-off printer's endpoint is given.
class HangingUpEndpoint {
 public:
  explicit HangingUpEndpoint(const std::string& path)
      : endpoint_(path, [this] {
          std::lock_guard lock(lock_);
          links_.push_back(GetTickCount());
        }) {}
  bool Listening() const { return endpoint_.Listening(); }
  std::vector<DWORD> Links() const {
    std::lock_guard lock(lock_);
    return links_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<DWORD> links_;
  v820sim::HangingUpEndpoint endpoint_;  // last: its thread ends before the links go
};

class JobList : public StatusWindow {
 protected:
  HWND Open() { return OpenWindow(TEXT("ShowStatus/V820/") + Job(job_) + TEXT("/SN1/1/")); }
  static bool Closed() { return WindowsTitled(kTitle).empty(); }
  // Selects the row and clicks Cancel Job until the job is gone from the spooler. Every
  // rebuild of the list drops the selection; a click after one finds none selected.
  static bool CancelRow(HWND window, int row, DWORD jobId) {
    HWND list = wt::FindControl(window, IDC_JOB_LIST);
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!wt::ClickListCell(list, row, 0)) continue;
      wt::Click(wt::FindControl(window, IDC_CANCEL_JOB));
      bool asked = false;
      // Neither a box nor the job's end: the click did nothing.
      if (!WaitFor([&] {
            asked = AnswerSelectBox();
            const std::vector<DWORD> ids = SpooledJobIds();
            return asked || std::find(ids.begin(), ids.end(), jobId) == ids.end();
          }))
        return false;
      if (!asked) return true;
    }
    return false;
  }
};

TEST_F(JobList, CancelJobRemovesTheSelectedJobAndTheLastClosesTheWindow) {
  const uint32_t other = wt::QueueJob({.document = TEXT("second.png")});
  HWND window = Open();
  ASSERT_TRUE(window);
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  ASSERT_TRUE(WaitFor([&] { return wt::ListRowCount(list) == 2; }));

  // Nothing selected: the user is asked to select a job, and nothing else happens.
  wt::Click(wt::FindControl(window, IDC_CANCEL_JOB));
  std::optional<wt::MessageBoxInfo> box = wt::WaitForMessageBox(LongWaitMs());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, TEXT("Select a print job please !"));
  EXPECT_EQ(box->owner, window);
  EXPECT_EQ(box->caption, TEXT("TLV820SM"));  // the program's name
  EXPECT_EQ(box->flags & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  ASSERT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
  EXPECT_EQ(SpooledJobIds().size(), 2u);

  ASSERT_TRUE(CancelRow(window, 0, job_));
  ASSERT_TRUE(WaitFor([&] { return SpooledJobIds() == std::vector<DWORD>{other}; }));
  ASSERT_TRUE(WaitFor([&] {
    return wt::ListRowCount(list) == 1 && wt::ListCellText(list, 0, 0) == TEXT("second.png");
  }));
  EXPECT_EQ(WindowsTitled(kTitle), std::vector<HWND>{window});

  // The button works again once the cancel has ended.
  ASSERT_TRUE(CancelRow(window, 0, other));
  EXPECT_TRUE(WaitFor([] { return SpooledJobIds().empty(); }));
  EXPECT_TRUE(WaitFor(Closed));
}

TEST_F(JobList, TheLastJobEndingClosesTheWindow) {
  const uint32_t other = wt::QueueJob({.document = TEXT("second.png")});
  HWND window = Open();
  ASSERT_TRUE(window);
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  ASSERT_TRUE(WaitFor([&] { return wt::ListRowCount(list) == 2; }));
  // Each job leaves the spooler as it is printed, then the driver reports its end.
  ASSERT_TRUE(RemoveSpooledJob(job_));
  Send(TEXT("EndPrintJob/V820/") + Job(job_) + TEXT("/"));
  ASSERT_TRUE(WaitFor([&] {
    return wt::ListRowCount(list) == 1 && wt::ListCellText(list, 0, 0) == TEXT("second.png");
  }));
  EXPECT_EQ(WindowsTitled(kTitle), std::vector<HWND>{window});
  ASSERT_TRUE(RemoveSpooledJob(other));
  Send(TEXT("EndPrintJob/V820/") + Job(other) + TEXT("/"));
  EXPECT_TRUE(WaitFor(Closed));
}

// On a clock at a quarter of real speed: the window queues the report that opened it 0.8 s
// after it opens, and handles its records 2 s apart, so that each step below is seen.
class JobListOnASlowClock : public StatusWindow {
 protected:
  wt::ScopedClockScale slowClock_{0.25};
};

// A report that reaches the window before the window has queued the one that opened it is
// handled after that older one, which would otherwise undo the job's error.
TEST_F(JobListOnASlowClock, AReportBeforeTheOpeningOneIsHandledAfterIt) {
  Send(TEXT("ShowStatus/V820/") + Job(job_) + TEXT("/SN1/1/"));
  HWND window = wt::WaitForWindow(kTitle, LongWaitMs());
  ASSERT_TRUE(window);
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000201/0x4D000101/0x57000000/0/"));
  // The job's status as the rebuilds of the list show it, until it has shown two.
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  std::vector<WideString> shown;
  ASSERT_TRUE(WaitFor([&] {
    const WideString status = wt::ListCellText(list, 0, 1);
    if (!status.empty() && (shown.empty() || shown.back() != status)) shown.push_back(status);
    return shown.size() == 2;
  }));
  EXPECT_EQ(shown, (std::vector<WideString>{TEXT("Waiting..."), TEXT("Error")}));
}

TEST_F(JobList, ALostPrinterIsRetriedUntilItAnswers) {
  std::ofstream(SystemDirectory(machine_) / "TLV820StatusStr.ini") << "[English]\r\n";
  HWND window = Open();
  ASSERT_TRUE(window);
  // The printer is not attached: its USB port reaches no device.
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x450001/0/0x57000000/0/"));
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  ASSERT_TRUE(WaitFor([&] {
    return ControlText(window, 1002) == TEXT("Error Status:\r\n\tErro code : 0x450001") &&
           wt::ListCellText(list, 0, 1) == TEXT("Error");
  }));
  // Several tries later the window still reports the error.
  const DWORD start = GetTickCount();
  ASSERT_TRUE(WaitFor([&] { return GetTickCount() - start >= 6000; }));
  EXPECT_EQ(ControlText(window, 1002), TEXT("Error Status:\r\n\tErro code : 0x450001"));

  v820sim::PrinterConfig config;
  config.address = wt::FreeLoopbackAddress();
  config.usb_socket = (machine_.Root() / "usb.sock").string();
  auto printer = std::make_unique<v820sim::Printer>(config);
  ASSERT_TRUE(printer->Start());
  wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
  // The error gives way to the main status (0, which has no text).
  EXPECT_TRUE(WaitFor([&] { return ControlText(window, 1002) == TEXT("Main Status:\r\n"); }));
  EXPECT_EQ(WindowsTitled(kTitle), std::vector<HWND>{window});
}

TEST_F(JobList, OneReconnectTriesEveryTwoSeconds) {
  std::ofstream(SystemDirectory(machine_) / "TLV820StatusStr.ini") << "[English]\r\n";
  HangingUpEndpoint endpoint((machine_.Root() / "usb.sock").string());
  ASSERT_TRUE(endpoint.Listening());
  wt::AddUsbPrinter(
      {.name = "usb", .socket = (machine_.Root() / "usb.sock").string(), .port_number = 1});
  HWND window = Open();
  ASSERT_TRUE(window);
  const WideString lost =
      TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x450001/0/0x57000000/0/");
  Send(lost);
  ASSERT_TRUE(WaitFor([&] { return !endpoint.Links().empty(); }));
  // Reports of the lost link while the reconnect runs start no second one.
  Send(lost);
  Send(lost);
  constexpr size_t kTries = 10;
  ASSERT_TRUE(WaitFor([&] { return endpoint.Links().size() >= kTries; }));
  const std::vector<DWORD> links = endpoint.Links();
  // Nine pauses of 2000 ms lie between the ten tries of one thread (18000 ms); two threads
  // would take about half that. The first link may be noted late, by at most the margin.
  EXPECT_GE(links[kTries - 1] - links[0], 13000u);
  EXPECT_EQ(ControlText(window, 1002), TEXT("Error Status:\r\n\tErro code : 0x450001"));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor(Closed));
}

TEST_F(JobList, ClosingWhileWorkersRunNeverHangs) {
  struct Case {
    const char* what;
    WideString report;
    bool cancel;
  } cases[] = {
      {"blinking", TEXT("/0x45000201/0/0x57000000/0/"), false},
      {"reconnecting", TEXT("/0x450001/0/0x57000000/0/"), false},
      {"cancelling", TEXT(""), true},
      {"rebuilding", TEXT("/0x45000000/0/0x57000101/0/"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    job_ = wt::QueueJob({.document = TEXT("card.png")});
    HWND window = Open();
    ASSERT_TRUE(window);
    HWND list = wt::FindControl(window, IDC_JOB_LIST);
    ASSERT_TRUE(WaitFor([&] { return wt::ListRowCount(list) >= 1; }));
    if (!c.report.empty()) {
      Send(TEXT("UpdateStatus/V820/") + Job(job_) + c.report);
      ASSERT_TRUE(WaitFor([&] { return !ControlText(window, 1002).empty(); }));
    }
    if (c.cancel) {
      // The list refills itself from the spooler: a click between its rows' removal and their
      // return finds no row, and is made again.
      ASSERT_TRUE(WaitFor([&] { return wt::ClickListCell(list, 0, 0); }));
      wt::Click(wt::FindControl(window, IDC_CANCEL_JOB));
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    // A click that found no row selected leaves its box, which the user answers.
    ASSERT_TRUE(WaitFor([] {
      AnswerSelectBox();
      return Closed();
    }));
  }
}

TEST_F(JobList, FiftyWindowsOpenedAndClosedLeaveNoThread) {
  auto openAndClose = [&] {
    HWND window = Open();
    ASSERT_TRUE(window);
    Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000201/0/0x57000000/0/"));
    // Closed once the report has reached it (a later one would open a new window).
    ASSERT_TRUE(WaitFor([&] { return !ControlText(window, 1002).empty(); }));
    PostMessageW(window, WM_CLOSE, 0, 0);
    // A click that found no row selected leaves its box, which the user answers.
    ASSERT_TRUE(WaitFor([] {
      AnswerSelectBox();
      return Closed();
    }));
  };
  // The first window starts what the program keeps for all of them.
  ASSERT_NO_FATAL_FAILURE(openAndClose());
  // The program's idle threads, and the thread sanitizer's own where it runs.
#if defined(__SANITIZE_THREAD__)
  constexpr int kIdleThreads = 5;
#else
  constexpr int kIdleThreads = 4;
#endif
  int before = 0;
  ASSERT_TRUE(WaitFor([&] {
    before = ThreadsOf(monitorId_);
    return before > 0 && before <= kIdleThreads;
  })) << before;
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NO_FATAL_FAILURE(openAndClose());
  }
  EXPECT_TRUE(WaitFor([&] { return ThreadsOf(monitorId_) <= before; }))
      << ThreadsOf(monitorId_) << " threads, " << before << " before";
}

}  // namespace
