// The monitor under senders that do not keep to its printers and jobs: what they make it hold
// stays within its bounds, and a real printer's report is still shown.
#include "status_window_fixture.h"

#include <winplat_testing/spooler.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <wide_string.h>

namespace {

using namespace status_window_testing;
using process_use::ResidentKb;

// The titles of the machine's status windows, visible or not.
std::vector<WideString> StatusWindowTitles() {
  const WideString tail = TEXT(" Status Monitor");
  std::vector<WideString> titles;
  for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, nullptr); w;
       w = FindWindowExW(nullptr, w, nullptr, nullptr)) {
    const WideString title = wt::WindowText(w);
    if (title.ends_with(tail)) titles.push_back(title);
  }
  return titles;
}

// Sends as the senders outside the package do, a busy pipe waited for again: none of the
// monitor's answers is lost.
statussend::SendResult SendPatiently(const WideString& message, ReadReply reply) {
  statussend::SendResult result;
  do {
    result = SendStatusReport(message, reply, kStatusPipeName);
  } while (!result.sent && result.error == ERROR_PIPE_BUSY);
  return result;
}

WideString Number(uint64_t n) {
  return U16(std::to_string(n));
}

// The monitor's threads while it waits: main, pipe server, the platform's agents of the pipe
// and of the windows, and the thread sanitizer's own.
#if defined(__SANITIZE_THREAD__)
constexpr int kIdleThreads = 5;
#else
constexpr int kIdleThreads = 4;
#endif
// While a client's message is on its way, the platform waits for it on a thread of its own.
constexpr int kPipeReadThreads = 1;
// A printer window's thread and workers: record consumer, status text, job list, blinking.
constexpr int kWindowThreads = 5;
// The window threads the server runs at once.
constexpr int kHandOverThreads = 8;
// Under senders that come and go, as many again may be ending: a thread gives its slot back
// just before it ends.
constexpr int kThreadBound =
    kIdleThreads + kPipeReadThreads + kWindowThreads + 2 * kHandOverThreads;
// What the monitor may grow by under all the senders together: its bounded records and queue,
// and the memory of threads that come and go; a window with its threads for each made-up name
// would be a megabyte a name. Under a sanitizer the memory says nothing of what the monitor
// keeps: the address sanitizer holds freed memory back (up to 256 MB), the thread sanitizer
// keeps the history of every thread that has run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryTells = false;
#else
constexpr bool kMemoryTells = true;
#endif
constexpr long kGrowthBoundKb = 8 * 1024;

// Samples the monitor's threads while a sender runs; the peak once it has stopped.
class ThreadWatch {
 public:
  explicit ThreadWatch(DWORD processId)
      : thread_([this, processId] {
          while (!stop_) {
            peak_ = std::max(peak_.load(), ThreadsOf(processId));
            // A sample each millisecond or so: threads held in a hand-over live far longer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  int Peak() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return peak_;
  }
  ~ThreadWatch() { Peak(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> peak_{0};
  std::thread thread_;
};

class MonitorBounds : public StatusWindow {
 protected:
  // Eight senders at once on a loaded machine: the pipe's 5 s for a connected client's message
  // stay a second of real time, which none of them outlasts between its connection and its
  // write.
  wt::ScopedClockScale slower_{5};

  // The report of a real printer on its job, with its own error code, shown in its window.
  ::testing::AssertionResult RealReportShown(HWND window, int round) {
    const WideString code = TEXT("450006") + Number(10 + round);
    Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x") + code +
         TEXT("/0x4D000101/0x57000000/0/"));
    const WideString text = TEXT("Error Status:\r\n\tErro code : 0x") + code;
    if (WaitFor([&] { return ControlText(window, 1002) == text; }))
      return ::testing::AssertionSuccess();
    const WideString shown = ControlText(window, 1002);
    return ::testing::AssertionFailure() << "shown: " << std::string(shown.begin(), shown.end());
  }
};

// For what must happen within the monitor's 10 s of waiting for a window.
class MonitorBoundsInRealTime : public MonitorBounds {
 protected:
  wt::ScopedClockScale realTime_{1};
};

TEST_F(MonitorBounds, SendersOfMadeUpNamesJobsAndFloodsLeaveItWithinItsBounds) {
  HWND window = OpenWindow(TEXT("ShowStatus/V820/") + Job(job_) + TEXT("/SN1/1/"));
  ASSERT_TRUE(window);
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  ASSERT_TRUE(WaitFor([&] { return wt::ListRowCount(list) == 1; }));
  ASSERT_TRUE(RealReportShown(window, 0));
  const long before = ResidentKb(monitorId_);
  ASSERT_GT(before, 0);

  // Names the spooler does not have, each new: every word that makes or reads a record.
  auto madeUpNames = [] {
    for (int n = 0; n < 100; ++n) {
      const WideString name = TEXT("P") + Number(n);
      EXPECT_TRUE(
          SendPatiently(TEXT("UpdateStatus/") + name + TEXT("/1/0x45000201/0/0/0/"), ReadReply::No)
              .sent);
      EXPECT_TRUE(SendPatiently(TEXT("PageEnd/") + name + TEXT("/1/1/"), ReadReply::No).sent);
      EXPECT_EQ(SendPatiently(TEXT("ShowSM/") + name + TEXT("/"), ReadReply::Yes).reply,
                TEXT("IDOK"));
    }
  };
  // Ever new job ids of the real printer while its window is open.
  auto madeUpJobs = [] {
    for (uint64_t id = 1000000; id < 1000400; ++id)
      EXPECT_TRUE(SendPatiently(TEXT("UpdateStatus/V820/") + Number(id) +
                                    TEXT("/0x45000201/0x4D000101/0x57000000/0/"),
                                ReadReply::No)
                      .sent);
  };
  // Many senders at once, of all these and of the answered words, each answer awaited.
  auto flood = [this] {
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    constexpr int kSenders = 8;
    constexpr int kEach = 30;
    for (int s = 0; s < kSenders; ++s)
      senders.emplace_back([&, s] {
        for (int i = 0; i < kEach; ++i) {
          const WideString n = Number(s * kEach + i);
          switch (i % 5) {
            case 0:
              SendPatiently(TEXT("UpdateStatus/Q") + n + TEXT("/1/0x45000201/0/0/0/"),
                            ReadReply::No);
              break;
            case 1:
              SendPatiently(TEXT("UpdateStatus/V820/") + Number(2000000 + s * kEach + i) +
                                TEXT("/0x45000201/0/0x57000000/0/"),
                            ReadReply::No);
              break;
            case 2:
              SendPatiently(TEXT("PageEnd/V820/") + Job(job_) + TEXT("/") + n + TEXT("/"),
                            ReadReply::No);
              break;
            case 3:
              SendPatiently(TEXT("Hello/") + n + TEXT("/"), ReadReply::No);
              break;
            default:
              if (SendPatiently(TEXT("UnshowSM/Q") + n + TEXT("/"), ReadReply::Yes).reply ==
                  TEXT("IDOK"))
                ++answered;
          }
        }
      });
    for (std::thread& sender : senders) sender.join();
    EXPECT_EQ(answered, kSenders * kEach / 5) << "every answered word answered";
  };
  struct Case {
    const char* what;
    std::function<void()> send;
  } cases[] = {
      {"made-up names", madeUpNames},
      {"made-up jobs", madeUpJobs},
      {"a flood of senders", flood},
  };
  int round = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadWatch threads(monitorId_);
    c.send();
    const int peak = threads.Peak();
    EXPECT_LE(peak, kThreadBound);
    EXPECT_EQ(StatusWindowTitles(), std::vector<WideString>{kTitle});
    if (kMemoryTells) {
      EXPECT_LE(ResidentKb(monitorId_) - before, kGrowthBoundKb);
    }
    // Whatever waited in the window's queue has been handled or dropped: the real report is
    // the newest, shown, and the list holds the spooler's one job (once a rebuild that came
    // between is done).
    EXPECT_TRUE(RealReportShown(window, round++));
    EXPECT_TRUE(WaitFor([&] { return wt::ListRowCount(list) == 1; })) << wt::ListRowCount(list);
  }
}

// While a shown printer's window cannot open (something else holds the mutex named as the
// printer) each of its records keeps a window thread trying for up to 10 s: beyond a few of
// them the server waits and the senders wait for the pipe; once the window opens the sender
// goes on, every report is sent, and the window shows the printer's error.
TEST_F(MonitorBoundsInRealTime, RecordsForAWindowThatCannotOpenYetWaitInThePipe) {
  // Shown printers' window threads try again while another window of theirs is opening.
  EXPECT_EQ(SendPatiently(TEXT("ShowSM/V820/"), ReadReply::Yes).reply, TEXT("IDOK"));
  UniqueKernelHandle taken(CreateMutexW(nullptr, FALSE, TEXT("V820")));
  ASSERT_TRUE(taken);
  constexpr int kReports = 40;
  std::atomic<int> sent{0};
  std::thread sender([&] {
    for (int i = 0; i < kReports; ++i)
      if (SendPatiently(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x450006") +
                            Number(10 + i) + TEXT("/0x4D000101/0x57000000/0/"),
                        ReadReply::No)
              .sent)
        ++sent;
  });
  {
    ThreadWatch threads(monitorId_);
    // The server has read the report after those it started threads for, and waits.
    EXPECT_TRUE(WaitFor([&] { return sent > kHandOverThreads; }));
    // A while on the clock, well within the threads' 10 s, for more to come.
    const DWORD full = GetTickCount();
    WaitFor([&] { return GetTickCount() - full >= 2000; });
    EXPECT_EQ(sent, kHandOverThreads + 1) << "the sender waited";
    EXPECT_LE(threads.Peak(), kIdleThreads + kPipeReadThreads + kHandOverThreads);
  }
  taken.Reset();
  sender.join();
  EXPECT_EQ(sent, kReports);
  HWND window = wt::WaitForWindow(kTitle, LongWaitMs());
  ASSERT_TRUE(window);
  // Which of the last reports comes last is the threads' race, as for any printer's reports.
  EXPECT_TRUE(WaitFor([&] {
    return ControlText(window, 1002).starts_with(TEXT("Error Status:\r\n\tErro code : 0x450006"));
  }));
  EXPECT_EQ(WindowsTitled(kTitle).size(), 1u);
}

// A job the spooler does not list gets no row; a window whose printer the spooler no longer
// has closes, and reports on that name open none.
TEST_F(MonitorBounds, AMadeUpJobGetsNoRowAndAGonePrintersWindowCloses) {
  HWND window = OpenWindow(TEXT("ShowStatus/V820/") + Job(job_) + TEXT("/SN1/1/"));
  ASSERT_TRUE(window);
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  Send(TEXT("UpdateStatus/V820/999999/0x45000201/0x4D000101/0x57000000/0/"));
  ASSERT_TRUE(RealReportShown(window, 0));
  auto theJobsRow = [&] {
    return wt::ListRowCount(list) == 1 && wt::ListCellText(list, 0, 0) == TEXT("card.png");
  };
  EXPECT_TRUE(WaitFor(theJobsRow)) << wt::ListRowCount(list) << " rows";

  wt::RemovePrinter(TEXT("V820"));
  EXPECT_TRUE(WaitFor([] { return WindowsTitled(kTitle).empty(); }));
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000201/0x4D000101/0x57000000/0/"));
  // A printer added since opens its window on its first error; the gone one's would have
  // started before it.
  wt::AddPrinter({.name = TEXT("Other"), .port = TEXT("USB002")});
  Send(TEXT("UpdateStatus/Other/1/0x45000201/0x4D000101/0x57000000/0/"));
  EXPECT_TRUE(wt::WaitForWindow(TEXT("Other Status Monitor"), LongWaitMs()));
  EXPECT_TRUE(WindowsTitled(kTitle).empty());
}

}  // namespace
