// TLV820SM.exe as a logon starts it, against the driver's pipe client.
#include "installed_monitor.h"
#include "status_monitor_services.h"
#include "status_pipe.h"
#include "unique_handle.h"

#include <windows.h>
#include <wide_string.h>

#include <gtest/gtest.h>
#include <winplat_testing/built_files.h>
#include <winplat_testing/clock.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/logon.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using winplat::testing::MessageBoxInfo;

// How long a wait for what must come lasts: 20 s of real time at the clock's scale now, ample
// for a process start on a loaded machine, and short of the tests' time limit.
DWORD LongWaitMs() {
  const auto secondTakes = winplat::testing::RealDuration(std::chrono::seconds(1));
  return static_cast<DWORD>(20000 * (1e9 / static_cast<double>(secondTakes.count())));
}

class StatusMonitorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(status_monitor_testing::InstallStatusMonitor(machine_.Root(), STATUS_MONITOR_PROGRAM),
              "");
    // The monitor shows reports on the spooler's printers only.
    winplat::testing::AddPrinter({.name = TEXT("V820")});
    winplat::testing::AddPrinter({.name = TEXT("Other")});
  }
  void TearDown() override {
    if (monitor_) EndMonitor();
  }

  // Logs the machine's user on and waits until the monitor serves its pipe; null (and the test
  // failed) when it does not.
  UniqueKernelHandle LogOnAndWaitForPipe() {
    std::vector<winplat::testing::LoggedOnProgram> started = winplat::testing::LogOn();
    EXPECT_EQ(started.size(), 1u);
    if (started.empty()) return {};
    UniqueKernelHandle process(started[0].process);
    if (!process) return {};
    const bool serving = winplat::testing::WaitUntil(
        [] { return WaitNamedPipeW(kStatusPipeName, 100) != FALSE; }, LongWaitMs());
    EXPECT_TRUE(serving) << "the monitor serves its pipe";
    if (!serving) {
      TerminateProcess(process.Get(), 1);
      return {};
    }
    return process;
  }
  // Ends the monitor as the driver does; false when it did not end.
  bool EndMonitor() {
    SendPipeMessage(kExitStatusMessage, WantReply::No);
    const bool ended = winplat::testing::WaitForProcessEnd(monitor_.Get(), LongWaitMs());
    monitor_.Reset();
    return ended;
  }

  // Sends on a thread of its own; the result once it returns.
  struct Sender {
    explicit Sender(WideString message)
        : thread([this, text = std::move(message)] {
            result = SendPipeMessageWithReply(text.c_str());
            done = true;
          }) {}
    ~Sender() { Result(); }
    int Result() {
      if (thread.joinable()) thread.join();
      return result;
    }
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread thread;
  };

  winplat::testing::ScopedMachine machine_;
  // The platform's input waits (5 s for an idle thread) and the monitor's own waits pass fast;
  // under the thread sanitizer less so, so that the pipe's 5 s for a connected client's message
  // outlast a loaded machine's delays between a sender's connection and its write.
#if defined(__SANITIZE_THREAD__)
  winplat::testing::ScopedClockScale clock_{5};
#else
  winplat::testing::ScopedClockScale clock_{20};
#endif
  UniqueKernelHandle monitor_;
};

TEST_F(StatusMonitorProgram, ASecondStartEndsAtOnceAndExitStatusEndsTheFirst) {
  monitor_ = LogOnAndWaitForPipe();
  ASSERT_TRUE(monitor_);
  std::vector<winplat::testing::LoggedOnProgram> second = winplat::testing::LogOn();
  ASSERT_EQ(second.size(), 1u);
  DWORD code = 99;
  const UniqueKernelHandle secondMonitor(second[0].process);
  ASSERT_TRUE(winplat::testing::WaitForProcessEnd(secondMonitor.Get(), LongWaitMs(), &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowSM/V820/")), 1);

  EXPECT_EQ(SendPipeMessage(TEXT("ExitStatusX"), WantReply::No), 0);
  EXPECT_TRUE(winplat::testing::WaitForProcessEnd(monitor_.Get(), LongWaitMs(), &code));
  monitor_.Reset();
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowSM/V820/")), 0);
}

TEST_F(StatusMonitorProgram, AnswersTheDriversMessages) {
  monitor_ = LogOnAndWaitForPipe();
  ASSERT_TRUE(monitor_);
  struct Case {
    WideString message;
    int result;
  } cases[] = {
      {TEXT("ShowSM/V820/"), 1},
      {TEXT("UnshowSM/V820/"), 1},
      {TEXT("ShowSMX/V820/"), 1},
      {TEXT("ShowSM/V820"), 0},  // cut short: not answered
      {TEXT("ShowError/V820"), 0},
      {TEXT("Hello/V820/"), 0},
      {TEXT("UpdateStatus/V820/1/0x45000000/0/0/0/"), 0},
      {TEXT("ShowSM/") + WideString(200, TEXT('n')) + TEXT("/"), 1},
      // 4096 bytes with the NUL are read; two more are dropped.
      {TEXT("ShowSM/V820/") + WideString(2047 - 12, TEXT('x')), 1},
      {TEXT("ShowSM/V820/") + WideString(2048 - 12, TEXT('x')), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message.size()) + " characters");
    EXPECT_EQ(SendPipeMessageWithReply(c.message.c_str()), c.result);
  }
}

TEST_F(StatusMonitorProgram, RibbonQuestionsWaitForTheUsersAnswer) {
  monitor_ = LogOnAndWaitForPipe();
  ASSERT_TRUE(monitor_);
  const WideString mismatch =
      TEXT("The Ribbon Type of printer using is not the same with the driver's setting.\r\n") TEXT(
          "  You can change the printer's ribbon, and then click the \"OK\" button to continue "
          "the ") TEXT("print job. Or click \"Cancel\" button to delete the print job.");
  const WideString unknown =
      TEXT("The Driver does not support the type of ribbon that the printer is using. \r\n ")
      TEXT("Please upgrade the printer driver.");
  struct Case {
    const char* what;
    WideString message;
    WideString text;
    UINT flags;
    int button;  // 0: the box is closed without a choice
    int result;
  } cases[] = {
      {"mismatch, OK", TEXT("ShowError/V820/"), mismatch, 0x41011, IDOK, 1},
      {"mismatch, Cancel", TEXT("ShowError/V820/"), mismatch, 0x41011, IDCANCEL, 0},
      {"mismatch, closed", TEXT("ShowError/V820/"), mismatch, 0x41011, 0, 0},
      {"unknown ribbon", TEXT("UnknowRbn/V820/"), unknown, 0x41010, IDOK, 1},
      {"unknown ribbon, closed", TEXT("UnknowRbn/V820/"), unknown, 0x41010, 0, 1},
      {"encoder failure", TEXT("EncodingFailed/V820/0/"),
       TEXT("Encoding failed. Check the encoder's status please."), 0x41010, IDOK, 1},
      {"encoder time-out", TEXT("EncodingFailed/V820/2/"),
       TEXT("Encoding timeout. Check the encoder's status please."), 0x41010, IDOK, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sender sender(c.message);
    std::optional<MessageBoxInfo> box = winplat::testing::WaitForMessageBox(LongWaitMs());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->caption, TEXT("V820"));
    EXPECT_EQ(box->flags, c.flags);
    EXPECT_EQ(box->owner, GetDesktopWindow());
    EXPECT_FALSE(sender.done);
    if (c.button == 0)
      ASSERT_TRUE(PostMessageW(box->hwnd, WM_CLOSE, 0, 0));
    else
      ASSERT_TRUE(winplat::testing::AnswerMessageBox(box->hwnd, c.button));
    EXPECT_EQ(sender.Result(), c.result);
  }
}

TEST_F(StatusMonitorProgram, ASecondClientWaitsWhileABoxIsOpen) {
  monitor_ = LogOnAndWaitForPipe();
  ASSERT_TRUE(monitor_);
  Sender question(TEXT("ShowError/V820/"));
  std::optional<MessageBoxInfo> box = winplat::testing::WaitForMessageBox(LongWaitMs());
  ASSERT_TRUE(box);
  // The one instance of the pipe is held while the box is open: a second client cannot
  // connect and has to wait.
  const UniqueFileHandle early(CreateFileW(kStatusPipeName, GENERIC_READ | GENERIC_WRITE, 0,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(early);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  std::atomic<bool> answered{false};
  std::atomic<bool> servedAfterTheAnswer{false};
  std::thread second([&] {
    EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowSM/V820/")), 1);
    servedAfterTheAnswer = answered.load();
  });
  answered = true;
  EXPECT_TRUE(winplat::testing::AnswerMessageBox(box->hwnd, IDOK));
  second.join();
  EXPECT_TRUE(servedAfterTheAnswer);
  EXPECT_EQ(question.Result(), 1);
}

// Simulated milliseconds the call took.
template <class Call>
DWORD Elapsed(Call call) {
  const DWORD start = GetTickCount();
  call();
  return GetTickCount() - start;
}

// The monitor's wait for a printer's window, 10 s of its clock, passes fast on the fixture's
// clock; where the window must open within it, a second monitor runs on a slower clock, which a
// window's start on a loaded machine does not outlast.
TEST_F(StatusMonitorProgram, ShowStatusHoldsTheConnectionUntilThePrintersWindowExists) {
  monitor_ = LogOnAndWaitForPipe();
  ASSERT_TRUE(monitor_);
  // A printer first seen here is shown: the server waits for its window for 10 s, and
  // answers nothing. Here the window cannot open: something else holds the mutex named as
  // the printer, which each of its windows takes.
  UniqueKernelHandle taken(CreateMutexW(nullptr, FALSE, TEXT("V820")));
  ASSERT_TRUE(taken);
  int result = -1;
  DWORD elapsed =
      Elapsed([&] { result = SendPipeMessageWithReply(TEXT("ShowStatus/V820/7/SN123/0x10/")); });
  EXPECT_EQ(result, 0);
  EXPECT_GE(elapsed, 10000u);
  EXPECT_LT(elapsed, 60000u);
  // The monitor serves on: once the mutex is free, the next report opens the window.
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowSM/V820/")), 1);
  taken.Reset();
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowStatus/V820/8/SN123/0x10/")), 0);
  EXPECT_TRUE(winplat::testing::WaitForWindow(TEXT("V820 Status Monitor"), LongWaitMs()));
  ASSERT_TRUE(EndMonitor());

  winplat::testing::ScopedClockScale slowClock(2);
  monitor_ = LogOnAndWaitForPipe();
  ASSERT_TRUE(monitor_);
  // The printer's window opens and the report's connection ends as soon as it exists.
  elapsed =
      Elapsed([&] { result = SendPipeMessageWithReply(TEXT("ShowStatus/V820/8/SN123/0x10/")); });
  EXPECT_EQ(result, 0);
  EXPECT_LT(elapsed, 10000u);
  // Hidden, the printer's report opens no window and is not waited for.
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("UnshowSM/Other/")), 1);
  elapsed = Elapsed([&] { result = SendPipeMessageWithReply(TEXT("ShowStatus/Other/7/SN1/0/")); });
  EXPECT_EQ(result, 0);
  EXPECT_LT(elapsed, 10000u);
  // The monitor serves on.
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowSM/V820/")), 1);
}

constexpr UINT kPrinterRecordMessage = WM_USER + 910;
std::atomic<int> recordsReceived{0};

LRESULT CALLBACK RecordWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPrinterRecordMessage && wParam == 0 && lParam != 0) {
    ++recordsReceived;
    return 0;
  }
  if (message == WM_CLOSE) {
    DestroyWindow(hwnd);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A top-level window titled as a printer's status window, on a thread that serves it.
class PrinterWindow {
 public:
  explicit PrinterWindow(WideString title)
      : thread_([this, title] {
          WNDCLASSW windowClass{};
          windowClass.lpfnWndProc = &RecordWindowProc;
          windowClass.lpszClassName = TEXT("RecordWindow");
          RegisterClassW(&windowClass);
          hwnd_ = CreateWindowExW(0, TEXT("RecordWindow"), title.c_str(), WS_OVERLAPPED, 0, 0, 100,
                                  100, nullptr, nullptr, nullptr, nullptr);
          created_ = true;
          MSG msg;
          while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        }) {
    winplat::testing::WaitUntil([this] { return created_.load(); }, LongWaitMs());
  }
  ~PrinterWindow() {
    if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND Handle() const { return hwnd_; }

 private:
  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<bool> created_{false};
  std::thread thread_;
};

bool WaitForRecords(int count) {
  return winplat::testing::WaitUntil([count] { return recordsReceived >= count; }, LongWaitMs());
}

TEST_F(StatusMonitorProgram, RecordsReachThePrintersOpenWindowWhateverItsFlag) {
  // The report must end well within the monitor's 10 s wait for a window: on a slower clock.
  winplat::testing::ScopedClockScale slowClock(2);
  monitor_ = LogOnAndWaitForPipe();
  ASSERT_TRUE(monitor_);
  recordsReceived = 0;
  PrinterWindow window(TEXT("V820 Status Monitor"));
  ASSERT_TRUE(window.Handle());
  // The window exists: the report's connection ends at once.
  EXPECT_LT(Elapsed([] { SendPipeMessageWithReply(TEXT("ShowStatus/V820/7/SN123/0x10/")); }),
            10000u);
  EXPECT_TRUE(WaitForRecords(1));
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("UnshowSM/V820/")), 1);
  SendPipeMessage(TEXT("UpdateStatus/V820/7/0x45000000/0/0/0/"), WantReply::No);
  SendPipeMessage(TEXT("SetPtrInfo/V820/7/SN9/8/0x45000000/0/0/0/"), WantReply::No);
  EXPECT_TRUE(WaitForRecords(3));
  // Another printer's records do not reach it; flags and cut messages start no window.
  SendPipeMessage(TEXT("PageEnd/Other/1/1/"), WantReply::No);
  SendPipeMessage(TEXT("ShowSM/V820/"), WantReply::No);
  SendPipeMessage(TEXT("PageEnd/V820/1/1"), WantReply::No);
  SendPipeMessage(TEXT("EndPrintJob/V820/1/"), WantReply::No);
  EXPECT_TRUE(WaitForRecords(4));
  EXPECT_EQ(recordsReceived, 4);
}

}  // namespace
