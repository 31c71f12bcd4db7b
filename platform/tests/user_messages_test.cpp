// Queues: sending across threads, the waits that handle sent messages and those that do not,
// timers on the window's thread and on the one clock, the order of generated messages.
#include "user_test_support.h"

#include <winplat_testing/clock.h>
#include <winplat_testing/waits.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace user_test;

// fontconfig keeps its configuration, read once, for the life of the process.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr UINT kDouble = WM_USER + 1;

// The window belongs to the test's own thread, which has no loop running. Messages are handled
// just where a test peeks, gets or sends, so each test decides when that happens.
class UserMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Doubling wParam gives the sender a result that shows the window procedure really ran.
    Recorder::Get().hook = [](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
      if (message != kDouble) return false;
      result = static_cast<LRESULT>(wParam * 2);
      return true;
    };
    // Created hidden, so no paint is due until a test shows it.
    hwnd_ = CreateWindowExW(0, RecorderClass(), u"queue", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    Recorder::Get().Take();
  }
  void TearDown() override {
    // Has to run on the thread that created the window, which is this one. The messages it causes
    // are dropped with the log.
    DestroyWindow(hwnd_);
    Recorder::Get().Take();
    Recorder::Get().hook = nullptr;
  }
  size_t Handled(UINT message) { return Recorder::Get().MessagesOf(hwnd_, {message}).size(); }

  HWND hwnd_ = nullptr;
};

TEST_F(UserMessages, SendFromWorkerIsHandledInsideMsgWaitLoopOnWindowThread) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<LRESULT> result{0};
  std::thread worker([&] {
    // Blocks the worker until the window's thread handles the message, so the event is set after
    // the result is stored.
    result = SendMessageW(hwnd_, kDouble, 21, 0);
    SetEvent(done);
  });
  bool sawWake = false;
  for (;;) {
    // With one handle, WAIT_OBJECT_0 means the event and WAIT_OBJECT_0 + 1 means a sent message is
    // pending.
    DWORD r = MsgWaitForMultipleObjects(1, &done, FALSE, 5000, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) break;
    ASSERT_EQ(r, WAIT_OBJECT_0 + 1) << "timed out";
    if (!sawWake) {
      // The wait itself handles nothing; PeekMessageW does, also without removing.
      EXPECT_EQ(Handled(kDouble), 0u);
      sawWake = true;
    }
    MSG msg;
    // Peeking runs pending sent messages inside the call and reports only queued ones, so it can
    // return FALSE although kDouble has just been handled.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) break;
      DispatchMessageW(&msg);
    }
  }
  worker.join();
  EXPECT_TRUE(sawWake);
  // 21 doubled by the hook and carried back to the worker.
  EXPECT_EQ(result.load(), 42);
  auto log = Recorder::Get().Take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].thread, GetCurrentThreadId());
  CloseHandle(done);
}

TEST_F(UserMessages, SendToThreadBlockedInWaitForSingleObjectTimesOut) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<LRESULT> sent{-1};
  std::atomic<DWORD> error{0};
  DWORD_PTR value = 0;
  std::thread worker([&] {
    // The window's thread sits in WaitForSingleObject, which handles no sent messages, so the 200
    // ms run out and the call returns 0.
    sent = SendMessageTimeoutW(hwnd_, kDouble, 1, 0, SMTO_NORMAL, 200, &value);
    // Read before SetEvent, which could change the thread's last error.
    error = GetLastError();
    SetEvent(release);
  });
  EXPECT_EQ(WaitForSingleObject(release, 10000), WAIT_OBJECT_0);
  worker.join();
  EXPECT_EQ(sent.load(), 0);
  EXPECT_EQ(error.load(), static_cast<DWORD>(ERROR_TIMEOUT));
  // The abandoned message is not handled later either.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(Handled(kDouble), 0u);
  CloseHandle(release);
}

TEST_F(UserMessages, SleepAndCriticalSectionHandleNoSentMessage) {
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    SendMessageW(hwnd_, kDouble, 1, 0);
    returned = true;
  });
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // Gives the worker time to get into its send while this thread is idle but not peeking.
  Sleep(50);
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
  EXPECT_FALSE(returned.load());
  EXPECT_EQ(Handled(kDouble), 0u);
  MSG msg;
  // The peek handles the sent message even when it returns FALSE. The worker may set the flag just
  // after that, so the wait is limited to 100 ms and the flag is looked at again.
  while (!returned) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
  worker.join();
  EXPECT_EQ(Handled(kDouble), 1u);
}

TEST_F(UserMessages, MsgWaitStillWaitsOnItsHandlesAndWakesForPostedInput) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
  // The event is manual-reset and would otherwise satisfy the next wait before the posted message
  // is considered.
  ResetEvent(event);
  std::thread poster([&] { PostMessageW(hwnd_, WM_USER + 5, 0, 0); });
  // Joined before the wait, so the message is already in the queue when the wait starts.
  poster.join();
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  // A posted message does not satisfy a wait for sent messages only.
  MSG msg;
  // Marks what is queued as seen without removing it: the wait reacts to input that is new since
  // the last look, so WM_USER + 5 cannot wake it again.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  PostMessageW(hwnd_, WM_USER + 6, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_SENDMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  CloseHandle(event);
}

TEST_F(UserMessages, InvalidateFromWorkerDoesNotWaitForTheWindowThread) {
  // A hidden window gets no WM_PAINT, so it is shown and its first paint drained before the worker
  // invalidates.
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    RECT part{0, 0, 10, 10};
    // Even with erasing asked for, this just marks the region. If it sent anything to the window's
    // thread, both threads would stand still until the wait below timed out.
    EXPECT_TRUE(InvalidateRect(hwnd_, &part, TRUE));
    SetEvent(done);
  });
  // This thread handles nothing while it waits here; the worker finishes all the same.
  EXPECT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0);
  worker.join();
  ASSERT_TRUE(PeekMessageW(&msg, hwnd_, WM_PAINT, WM_PAINT, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  // PM_REMOVE does not take WM_PAINT away; the message comes back until the region is validated,
  // which happens during this dispatch.
  DispatchMessageW(&msg);
  EXPECT_FALSE(PeekMessageW(&msg, hwnd_, WM_PAINT, WM_PAINT, PM_REMOVE));
  CloseHandle(done);
}

TEST_F(UserMessages, WindowsOfAnEndedThreadAreGoneAndSendsToThemFail) {
  HWND orphan = nullptr;
  std::thread maker([&] {
    orphan = CreateWindowExW(0, RecorderClass(), u"orphan", WS_POPUP, 0, 0, 5, 5, nullptr,
                             nullptr, nullptr, nullptr);
  });
  // Windows are destroyed along with their thread, so the handle has to be dead once the join
  // returns.
  maker.join();
  ASSERT_NE(orphan, nullptr);
  EXPECT_FALSE(IsWindow(orphan));
  // Cleared so that the error checked below can come only from the send.
  SetLastError(0);
  // A handled kDouble with 1 would return 2, so 0 cannot be mistaken for an answer.
  EXPECT_EQ(SendMessageW(orphan, kDouble, 1, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(UserMessages, WorkersTimerFiresOnWindowThread) {
  // The timer belongs to the window, whichever thread sets it, so its messages go to the window's
  // queue here.
  std::thread worker([&] { EXPECT_EQ(SetTimer(hwnd_, 7, 30, nullptr), 7u); });
  worker.join();
  MSG msg{};
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps around. Other messages are
  // dispatched and the loop goes on.
  while (GetTickCount() - start < 5000) {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
    if (msg.message == WM_TIMER) break;
  }
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 7u);
  auto log = Recorder::Get().Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(log.back().thread, GetCurrentThreadId());
  std::thread killer([&] { EXPECT_TRUE(KillTimer(hwnd_, 7)); });
  killer.join();
  // The worker's kill has removed the timer, so a second one finds nothing.
  EXPECT_FALSE(KillTimer(hwnd_, 7));
}

TEST_F(UserMessages, TimerRunsOnTheOneClock) {
  // With the clock running 20 times as fast, the 2000 ms timer takes about 100 ms of real time.
  winplat::testing::ScopedClockScale fast(20);
  const DWORD start = GetTickCount();
  ASSERT_TRUE(SetTimer(hwnd_, 1, 2000, nullptr));
  MSG msg{};
  do {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  } while (msg.message != WM_TIMER);
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_GE(elapsed, 2000u);
  // GetTickCount follows the same clock, so the limit leaves 4000 scaled milliseconds, about 200
  // real ones, for delays.
  EXPECT_LT(elapsed, 6000u);
  KillTimer(hwnd_, 1);
}

TEST_F(UserMessages, PaintAndTimerComeOnlyWhenNothingElseIsQueued) {
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  ASSERT_TRUE(SetTimer(hwnd_, 3, 10, nullptr));
  // Longer than the 10 ms interval, so the timer is due before the paint is requested and the
  // message posted. The order below therefore comes from priority, not from time.
  Sleep(30);
  InvalidateRect(hwnd_, nullptr, TRUE);
  PostMessageW(hwnd_, WM_USER + 9, 0, 0);
  std::vector<UINT> order;
  MSG msg;
  // Each message is dispatched before the next is fetched. The paint must be handled for the timer
  // to get its turn, since a window still needing paint would give WM_PAINT again.
  while (order.size() < 3 && GetMessageW(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_USER + 9 || msg.message == WM_PAINT || msg.message == WM_TIMER)
      order.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  KillTimer(hwnd_, 3);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 9, WM_PAINT, WM_TIMER}));
}

TEST_F(UserMessages, ZeroTimerFiresAsSoonAsPossible) {
  MSG msg{};
  // Looks at the queue once, so that the wait below is woken by the timer and not by something
  // older.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  ASSERT_TRUE(SetTimer(hwnd_, 9, 0, nullptr));
  // With no handles, WAIT_OBJECT_0 itself means that a message is there.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_TIMER), WAIT_OBJECT_0);
  ASSERT_TRUE(PeekMessageW(&msg, hwnd_, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 9u);
  KillTimer(hwnd_, 9);
}

TEST_F(UserMessages, PeekWithFilterRemovesOneCommand) {
  PostMessageW(hwnd_, WM_USER, 0, 0);
  PostMessageW(hwnd_, WM_COMMAND, 1, 0);
  PostMessageW(hwnd_, WM_COMMAND, 2, 0);
  MSG msg;
  // The filter passes over the older WM_USER and takes the first command. The two unfiltered peeks
  // then show that the rest kept its order.
  ASSERT_TRUE(PeekMessageW(&msg, hwnd_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
}

// A window filter is matched against each queued message's window, the filter's descendants
// included, under the queue's lock: a posted message, a due timer or a needed paint of another
// window is passed over at once, one of the filter's child is taken. A thread that took the
// lock again would hang in the peek, so the cases run on a thread of their own and a hang ends
// the process (the sanitizer builds end it at the second take, naming it).
TEST(UserQueueFilters, PeekWithAnotherWindowsFilterPassesOverItsMessages) {
  enum class Kind { Posted, Timer, Paint };
  struct Case {
    const char* name;
    Kind kind;
    UINT message;
    bool toChild;  // of the filter's window; else to a top-level window beside it
  };
  const Case cases[] = {
      {"posted to another window", Kind::Posted, WM_USER + 3, false},
      {"posted to the filter's child", Kind::Posted, WM_USER + 3, true},
      {"timer of another window", Kind::Timer, WM_TIMER, false},
      {"timer of the filter's child", Kind::Timer, WM_TIMER, true},
      {"paint of another window", Kind::Paint, WM_PAINT, false},
      {"paint of the filter's child", Kind::Paint, WM_PAINT, true},
  };
  std::atomic<bool> done{false};
  // A failed ASSERT inside leaves this lambda alone, so done is still set afterwards and a plain
  // failure is not taken for a hang.
  auto run = [&] {
    auto make = [](DWORD style, HWND parent) {
      return CreateWindowExW(0, RecorderClass(), u"filter", style | WS_VISIBLE, 0, 0, 100, 100,
                             parent, nullptr, nullptr, nullptr);
    };
    const HWND other = make(WS_POPUP, nullptr);
    const HWND filter = make(WS_POPUP, nullptr);
    const HWND child = make(WS_CHILD, filter);
    ASSERT_TRUE(other && filter && child);
    auto drain = [&] {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Clears the paints of the newly shown windows and whatever the previous case left behind.
      drain();
      const HWND target = c.toChild ? child : other;
      switch (c.kind) {
        case Kind::Posted:
          ASSERT_TRUE(PostMessageW(target, c.message, 0, 0));
          break;
        case Kind::Timer:
          ASSERT_TRUE(SetTimer(target, 7, 10, nullptr));
          // Timer messages are made when due, so the peek would find nothing if it came before the
          // 10 ms were over.
          ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, winplat::testing::kTestWaitMs,
                                              QS_TIMER),
                    WAIT_OBJECT_0);
          break;
        case Kind::Paint:
          ASSERT_TRUE(InvalidateRect(target, nullptr, FALSE));
          break;
      }
      MSG msg{};
      // PM_NOREMOVE leaves the message for the second peek, which asks with the target's own
      // handle.
      EXPECT_EQ(PeekMessageW(&msg, filter, c.message, c.message, PM_NOREMOVE) != FALSE,
                c.toChild);
      if (c.toChild) {
        EXPECT_EQ(msg.hwnd, child);
      }
      // The message is there for its own window all the same.
      ASSERT_TRUE(PeekMessageW(&msg, target, c.message, c.message, PM_REMOVE));
      EXPECT_EQ(msg.hwnd, target);
      // A timer would fire again, and a paint stays due after being peeked; both are ended so they
      // do not reach the next case.
      if (c.kind == Kind::Timer) KillTimer(target, 7);
      if (c.kind == Kind::Paint) ValidateRect(target, nullptr);
    }
    // Takes the child with it.
    DestroyWindow(filter);
    DestroyWindow(other);
  };
  std::thread owner([&] {
    run();
    done = true;
  });
  if (!winplat::testing::WaitUntil([&] { return done.load(); })) {
    std::fprintf(stderr, "the peeks with a window filter did not return: the thread hangs\n");
    // A hung thread cannot be joined, so ending the process is the way to report it.
    std::abort();
  }
  owner.join();
  Recorder::Get().Take();
}

TEST_F(UserMessages, QuitEndsGetMessageAfterPostedMessages) {
  // Quit is requested first yet delivered last: WM_QUIT is held back until the posted messages are
  // gone. GetMessageW then returns FALSE with the exit code in wParam.
  PostQuitMessage(3);
  PostMessageW(hwnd_, WM_USER, 0, 0);
  MSG msg;
  EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
}

// Two threads, each with its own window and loop, sending to each other while the other one
// sends too: every message runs on its window's thread and nobody deadlocks.
TEST(UserThreads, TwoThreadsSendToEachOther) {
  struct Side {
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<int> wrongThread{0};
    std::atomic<DWORD> thread{0};
  };
  // Static because the window procedure is a lambda without captures, as a plain function pointer
  // requires.
  static Side sides[2];
  static LRESULT(CALLBACK * proc)(HWND, UINT, WPARAM, LPARAM) =
      [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    for (Side& s : sides)
      if (s.hwnd == hwnd && message == WM_USER && s.thread != GetCurrentThreadId()) ++s.wrongThread;
    if (message == WM_USER) return static_cast<LRESULT>(wParam + 1);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  };
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = u"PingPong";
  RegisterClassExW(&wc);
  // Counts two stages: 2 means both windows exist, 4 means both sides have finished sending.
  std::atomic<int> ready{0};
  std::atomic<int> sum[2] = {0, 0};
  auto run = [&](int me) {
    // Stored before the handle, so once a side's handle matches in the window procedure its thread
    // id is known too.
    sides[me].thread = GetCurrentThreadId();
    sides[me].hwnd = CreateWindowExW(0, u"PingPong", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr);
    ++ready;
    while (ready < 2) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::yield();
    }
    // While a thread waits for its own send to return, it handles messages sent to it by the other
    // side, which is what keeps the two from blocking each other.
    for (int i = 0; i < 200; ++i)
      sum[me] += static_cast<int>(SendMessageW(sides[1 - me].hwnd, WM_USER, 1, 0));
    ++ready;
    // The side that finishes first keeps handling messages, because the other may still be sending
    // to its window. The 5 ms limit makes it look at ready again when nothing arrives.
    while (ready < 4) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    DestroyWindow(sides[me].hwnd);
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  // 200 sends, each answered with 1 + 1.
  EXPECT_EQ(sum[0].load(), 400);
  EXPECT_EQ(sum[1].load(), 400);
  EXPECT_EQ(sides[0].wrongThread.load(), 0);
  EXPECT_EQ(sides[1].wrongThread.load(), 0);
  // Possible now that both threads have destroyed their windows of this class.
  UnregisterClassW(u"PingPong", nullptr);
}

}  // namespace
