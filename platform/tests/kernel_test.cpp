/*
 * Exercises kernel objects, threads, waits, locks, interlocked operations and time conversion
 * through the Win32 calls, checking results together with last errors. Tests on the fixture create
 * handles that it closes after the test body, and they share one process-wide clock scale that it
 * puts back. Mutex ownership and the last error belong to a thread, so checks that need a second
 * party run their body on another thread and bring the answer back as its exit code. Checks that
 * need another process start a helper program and keep in step with it by lines of text.
 */
#include <windows.h>

#include "child_process.h"
#include "kernel/clock.h"
#include "kernel/waitable.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using winplat::testing::ChildProcess;
using RealClock = std::chrono::steady_clock;

// The destructor body runs before the members are destroyed, so the handles are closed while
// machine_ still exists.
class Kernel : public ::testing::Test {
 protected:
  ~Kernel() override {
    // Tests pass the results of calls that are meant to fail through Keep, so the list can hold
    // nulls.
    for (HANDLE handle : handles_)
      if (handle) CloseHandle(handle);
    // The scale belongs to the process and not to the fixture; left at 10 by the scaled-clock
    // test, it would speed up the tests that follow.
    winplat::clock::SetScale(0);
  }

  // Closes the handles at the end of the test.
  HANDLE Keep(HANDLE handle) {
    // Tests read GetLastError after the wrapped creation call has come back through here, so
    // nothing in this method may set the last error.
    handles_.push_back(handle);
    return handle;
  }
  HANDLE Event(BOOL manualReset, BOOL initialState, LPCWSTR name = nullptr) {
    return Keep(CreateEventW(nullptr, manualReset, initialState, name));
  }
  HANDLE Mutex(LPCWSTR name = nullptr) { return Keep(CreateMutexW(nullptr, FALSE, name)); }

  // Runs `body` on a thread made by CreateThread and waits for it to end.
  template <class Body>
  static DWORD OnThread(Body body) {
    // A lambda without captures converts to the plain function pointer that CreateThread takes, so
    // the body travels through the parameter instead.
    auto routine = [](LPVOID parameter) -> DWORD { return (*static_cast<Body*>(parameter))(); };
    HANDLE thread = CreateThread(nullptr, 0, routine, &body, 0, nullptr);
    // The thread uses `body` through a pointer into this frame. Waiting without a limit keeps the
    // frame alive until the thread is done with it.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    CloseHandle(thread);
    return code;
  }

 private:
  winplat::testing::ScopedMachine machine_;
  std::vector<HANDLE> handles_;
};

TEST_F(Kernel, AutoResetEventSatisfiesOneWaitManualResetEveryWait) {
  struct Case {
    const char* name;
    BOOL manualReset;
    // The result of a second wait after a single set: the first wait has used up an auto-reset
    // event, but leaves a manual-reset one signalled.
    DWORD secondWait;
  } cases[] = {
      {"auto reset", FALSE, WAIT_TIMEOUT},
      {"manual reset", TRUE, WAIT_OBJECT_0},
  };
  for (const Case& c : cases) {
    HANDLE event = Event(c.manualReset, FALSE);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << c.name;
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << c.name;
    EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait) << c.name;
    // Changes nothing for the auto-reset event, which its wait has reset already; for the
    // manual-reset one this is what makes the last wait time out.
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << c.name;
  }
}

TEST_F(Kernel, SetEventWakesABlockedThreadAndAutoResetReleasesOneWaiterPerSet) {
  HANDLE event = Event(FALSE, FALSE);
  std::atomic<int> woken = 0;
  auto waiter = [&] {
    // Only a satisfied wait counts, so a failed one cannot pass for a wake-up.
    if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) ++woken;
  };
  std::thread first(waiter), second(waiter);
  std::this_thread::sleep_for(50ms);
  SetEvent(event);
  // Waits up to five real seconds for the first wake-up. The pause after the loop then gives a
  // wrongly released second thread time to show itself before the count is checked.
  for (auto until = RealClock::now() + 5s; woken == 0 && RealClock::now() < until;)
    std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(woken, 1);
  // The remaining waiter has no time limit, so without this second set one of the joins would
  // hang.
  SetEvent(event);
  first.join();
  second.join();
  EXPECT_EQ(woken, 2);
}

// A manual-reset event releases every thread that waited when it was set, also when it is
// reset before they run.
TEST_F(Kernel, ManualResetEventSetAndResetReleasesEveryThreadThatWaited) {
  HANDLE event = Event(TRUE, FALSE);
  std::atomic<int> started = 0;
  // Sized before the threads start and not resized afterwards, because they hold references to the
  // elements. WAIT_FAILED marks a slot whose wait was not satisfied.
  std::vector<DWORD> results(3, WAIT_FAILED);
  std::vector<std::thread> waiters;
  for (DWORD& result : results)
    waiters.emplace_back([&] {
      // Counted before the wait begins, so a count of 3 shows only that the threads run, not that
      // they are waiting yet.
      ++started;
      // `result` refers to a vector element, so each thread writes its own slot even after the
      // loop has moved on. The limit makes a lost wake-up a failed check instead of a hang.
      result = WaitForSingleObject(event, 20000);
    });
  while (started < 3) std::this_thread::sleep_for(1ms);
  // Time for the threads to reach their waits (a thread that had not would time out).
  std::this_thread::sleep_for(300ms);
  SetEvent(event);
  ResetEvent(event);
  for (std::thread& waiter : waiters) waiter.join();
  for (DWORD result : results) EXPECT_EQ(result, WAIT_OBJECT_0);
  // The event did end up reset, so the waiters were not released by an event that merely stayed
  // set.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST_F(Kernel, TimeOutsAndSleepRunOnTheScaledClock) {
  // At scale 10 a wait of 2000 ms should take about 200 ms of real time. The lower bound of 195 ms
  // leaves a little room for rounding, and the upper one of 2000 ms shows that the clock is scaled
  // at all.
  winplat::clock::SetScale(10);
  HANDLE event = Event(TRUE, FALSE);

  auto start = RealClock::now();
  DWORD ticks = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_TIMEOUT);
  auto waited = RealClock::now() - start;
  // The subtraction is unsigned, so it stays right when the tick count wraps round between the two
  // readings.
  EXPECT_GE(GetTickCount() - ticks, 2000u);
  EXPECT_GE(waited, 195ms);
  EXPECT_LT(waited, 2000ms);

  start = RealClock::now();
  ticks = GetTickCount();
  Sleep(1000);
  auto slept = RealClock::now() - start;
  EXPECT_GE(GetTickCount() - ticks, 1000u);
  // 1000 scaled milliseconds are about 100 real ones.
  EXPECT_GE(slept, 95ms);
  EXPECT_LT(slept, 1000ms);

  LARGE_INTEGER frequency, before, after;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&before);
  Sleep(500);
  QueryPerformanceCounter(&after);
  // The performance counter has to follow the scaled clock as well: 500 ms is half a second, so
  // half of the counts per second.
  EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart / 2);
}

TEST_F(Kernel, WaitForAnyGivesTheLowestSignalledIndex) {
  // Objects 1 and 2 are both signalled, so the first wait must name 1. They are manual-reset
  // events, so that wait does not change them, and resetting 1 leaves 2 as the lowest.
  HANDLE events[] = {Event(TRUE, FALSE), Event(TRUE, TRUE), Event(TRUE, TRUE)};
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  ResetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
}

TEST_F(Kernel, WaitForAllTakesNothingUntilEveryObjectIsSignalled) {
  // The auto-reset event and the mutex are the objects whose state a successful wait changes; the
  // unset event is what holds the wait back.
  HANDLE autoEvent = Event(FALSE, TRUE), unset = Event(TRUE, FALSE), mutex = Mutex();
  HANDLE objects[] = {autoEvent, mutex, unset};
  EXPECT_EQ(WaitForMultipleObjects(3, objects, TRUE, 20), WAIT_TIMEOUT);
  // The failed wait neither reset the event nor took the mutex.
  auto takeAndRelease = [&]() -> DWORD {
    // Has to run on another thread: the mutex is recursive, so this thread could take it even if
    // the failed wait had wrongly left it as the owner.
    DWORD result = WaitForSingleObject(mutex, 0);
    ReleaseMutex(mutex);
    return result;
  };
  EXPECT_EQ(OnThread(takeAndRelease), WAIT_OBJECT_0);
  // This wait uses up the event, which is why it is set again before the second wait for all.
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);

  SetEvent(autoEvent);
  std::thread setter([&] {
    std::this_thread::sleep_for(30ms);
    SetEvent(unset);
  });
  EXPECT_EQ(WaitForMultipleObjects(3, objects, TRUE, 5000), WAIT_OBJECT_0);
  setter.join();
  // The successful wait took everything at once: it reset the auto-reset event and made this
  // thread the owner of the mutex, so the release below succeeds.
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST_F(Kernel, BadWaitsFailWithTheirLastError) {
  HANDLE event = Event(TRUE, TRUE);
  // The test makes no other handle after closing this one, since a new object could be given the
  // same value and make it valid again.
  HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  // The event is signalled and repeats are allowed in a wait for any, so only the count can make
  // this call fail.
  std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, event);
  HANDLE twice[] = {event, event};
  HANDLE withClosed[] = {event, closed};
  struct Case {
    const char* name;
    DWORD count;
    const HANDLE* handles;
    BOOL waitAll;
    DWORD error;
  } cases[] = {
      {"no handles", 0, twice, FALSE, ERROR_INVALID_PARAMETER},
      {"more than the maximum", DWORD(tooMany.size()), tooMany.data(), FALSE,
       ERROR_INVALID_PARAMETER},
      {"one object twice in a wait for all", 2, twice, TRUE, ERROR_INVALID_PARAMETER},
      {"a closed handle", 2, withClosed, FALSE, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so an error left by the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0), WAIT_FAILED) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // The repeated object is refused only in a wait for all; a wait for any accepts it and reports
  // the first index.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(closed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  // The handle is open but names an event, and the wrong type of object gives the same error as a
  // closed handle.
  EXPECT_FALSE(ReleaseMutex(event));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Kernel, MutexIsRecursiveAndOnlyItsOwnerReleasesIt) {
  HANDLE mutex = Mutex();
  // Two takes need two releases. After the first release the other thread still times out, after
  // the second the mutex is free, and a third release fails.
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  auto other = [&]() -> DWORD {
    SetLastError(0);
    BOOL released = ReleaseMutex(mutex);
    EXPECT_FALSE(released);
    // Checked inside the thread, because the last error is kept per thread and the caller would
    // not see it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
    return WaitForSingleObject(mutex, 0);
  };
  EXPECT_EQ(OnThread(other), WAIT_TIMEOUT);
  ASSERT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(OnThread(other), WAIT_TIMEOUT);
  ASSERT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));

  // Created with initial ownership, so this thread holds it without any wait and one release is
  // enough.
  HANDLE owned = Keep(CreateMutexW(nullptr, TRUE, nullptr));
  EXPECT_EQ(OnThread([&]() -> DWORD { return WaitForSingleObject(owned, 0); }), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(owned));
}

TEST_F(Kernel, MutexOfAThreadThatEndedHoldingItIsAbandonedOnce) {
  HANDLE mutex = Mutex();
  // Returns without a release, so the thread ends as the owner.
  auto takeAndEnd = [&]() -> DWORD { return WaitForSingleObject(mutex, 0); };
  struct Case {
    const char* name;
    // A plain function pointer cannot carry captures, so the body is handed in as an argument.
    void (*run)(decltype(takeAndEnd)&);
  } cases[] = {
      {"CreateThread", [](decltype(takeAndEnd)& body) { OnThread(body); }},
      {"another thread library", [](decltype(takeAndEnd)& body) { std::thread(body).join(); }},
  };
  for (const Case& c : cases) {
    c.run(takeAndEnd);
    // An abandoned wait still gives ownership, hence the release that succeeds. It also clears the
    // mark, so the next wait reports an ordinary WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED) << c.name;
    EXPECT_TRUE(ReleaseMutex(mutex)) << c.name;
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << c.name;
    EXPECT_TRUE(ReleaseMutex(mutex)) << c.name;
  }
}

TEST_F(Kernel, NamesAreSharedWithinTheProcess) {
  // A stale error is planted first to show that creating a new named object sets ERROR_SUCCESS and
  // does not just leave the old value.
  SetLastError(ERROR_ACCESS_DENIED);
  HANDLE first = Event(TRUE, FALSE, TEXT("Ready"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  HANDLE second = Event(FALSE, FALSE, TEXT("Local\\Ready"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  HANDLE opened = Keep(OpenEventW(EVENT_ALL_ACCESS, FALSE, TEXT("Ready")));
  ASSERT_TRUE(first && second && opened);
  SetEvent(second);
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);  // manual reset, as first made

  struct Case {
    const char* name;
    // The calls run in the loop below and not when the table is built, so they see the mutex that
    // is made in between.
    HANDLE (*call)();
    DWORD error;
  } cases[] = {
      {"a mutex under an event's name",
       [] { return CreateMutexW(nullptr, FALSE, TEXT("Ready")); }, ERROR_INVALID_HANDLE},
      {"an event under a mutex's name",
       [] { return CreateEventW(nullptr, TRUE, FALSE, TEXT("Held")); }, ERROR_INVALID_HANDLE},
      {"opening an unknown event",
       [] { return OpenEventW(EVENT_ALL_ACCESS, FALSE, TEXT("None")); }, ERROR_FILE_NOT_FOUND},
      {"opening an unknown mutex",
       [] { return OpenMutexW(MUTEX_ALL_ACCESS, FALSE, TEXT("None")); }, ERROR_FILE_NOT_FOUND},
      {"a backslash inside the name",
       [] { return CreateEventW(nullptr, TRUE, FALSE, TEXT("Local\\a\\b")); },
       ERROR_PATH_NOT_FOUND},
  };
  // Must exist before the loop, because the second case asks for an event under this name.
  ASSERT_TRUE(Mutex(TEXT("Held")));
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(Keep(c.call()), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

TEST_F(Kernel, CriticalSectionIsRecursiveForItsOwner) {
  CRITICAL_SECTION section;
  InitializeCriticalSectionAndSpinCount(&section, 4000);
  EnterCriticalSection(&section);
  // The owner now holds the section twice, so the other thread is still refused after the first
  // leave and gets in only after the second.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  auto tryFromOther = [&]() -> DWORD {
    if (!TryEnterCriticalSection(&section)) return 0;
    // A successful try makes the other thread the owner, so it has to leave before it ends.
    LeaveCriticalSection(&section);
    return 1;
  };
  EXPECT_EQ(OnThread(tryFromOther), 0u);
  LeaveCriticalSection(&section);
  EXPECT_EQ(OnThread(tryFromOther), 0u);
  LeaveCriticalSection(&section);
  EXPECT_EQ(OnThread(tryFromOther), 1u);
  DeleteCriticalSection(&section);
}

// The wait lock is not recursive: its holder taking it again would hang. The sanitizer builds
// end the process there instead, saying why; a take after the release is no second take.
TEST(WaitLock, ItsHolderTakingItAgainEndsTheProcessInTheSanitizerBuilds) {
  if (!winplat::WaitMutex::ChecksOwner()) GTEST_SKIP() << "only the sanitizer builds check";
  {
    // Taken and released at once, to show that the check forgets an owner that has let go.
    std::lock_guard first(winplat::WaitLock());
  }
  // Held to the end of the test, so each of the statements below is a second take by the same
  // thread.
  std::lock_guard again(winplat::WaitLock());
  // The statement runs in a child process, so only the child ends; this process goes on with its
  // single take.
  EXPECT_DEATH(
      {
        std::lock_guard second(winplat::WaitLock());
      },
      "takes the wait lock that it holds already");
  // try_lock by the holder ends the process too, where an ordinary mutex might simply report
  // failure.
  EXPECT_DEATH((void)winplat::WaitLock().try_lock(), "takes the wait lock that it holds already");
}

TEST_F(Kernel, ThreadsHaveTheirOwnIdsExitCodesAndLastErrors) {
  HANDLE go = Event(TRUE, FALSE);
  struct Start {
    HANDLE go;
    std::atomic<DWORD> id = 0;
    std::atomic<bool> ran = false;
  } start{go};
  auto routine = [](LPVOID parameter) -> DWORD {
    auto* s = static_cast<Start*>(parameter);
    // Stored before `ran`, so once the test sees `ran` set the id can be read.
    s->id = GetCurrentThreadId();
    s->ran = true;
    // The error has to survive the wait for the exit code to be 42, and must not show up on the
    // main thread, which checks for its own ERROR_ACCESS_DENIED at the end.
    SetLastError(ERROR_BUSY);
    WaitForSingleObject(s->go, INFINITE);
    return GetLastError() == ERROR_BUSY ? 42 : 1;
  };
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD id = 0;
  HANDLE thread = Keep(CreateThread(nullptr, 0, routine, &start, CREATE_SUSPENDED, &id));
  ASSERT_TRUE(thread);
  // Time for a thread that wrongly ignores CREATE_SUSPENDED to run and set the flag.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(start.ran);
  // ResumeThread returns the suspend count from before the call, which is 1 for a thread created
  // suspended.
  EXPECT_EQ(ResumeThread(thread), 1u);
  for (auto until = RealClock::now() + 5s; !start.ran && RealClock::now() < until;)
    std::this_thread::sleep_for(1ms);

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // The thread is blocked on `go`, so it has no exit code yet and waiting for it times out.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
  EXPECT_EQ(start.id, id);
  EXPECT_EQ(GetThreadId(thread), id);
  EXPECT_NE(id, GetCurrentThreadId());

  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(Kernel, InterlockedOperationsLoseNoUpdate) {
  LONG volatile counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      InterlockedIncrement(&counter);
      InterlockedExchangeAdd(&counter, 2);
      InterlockedDecrement(&counter);
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  // Each pass adds 1 + 2 - 1 = 2, so three threads of 20000 passes give 120000; a lost update
  // would leave another total.
  EXPECT_EQ(counter, 3 * 20000 * 2);
  // The comparand 1 does not match, so nothing is stored and the current value comes back. The
  // next call matches, stores 7 and still returns the old 120000.
  EXPECT_EQ(InterlockedCompareExchange(&counter, 7, 1), 120000);
  EXPECT_EQ(InterlockedCompareExchange(&counter, 7, 120000), 120000);
  EXPECT_EQ(InterlockedExchange(&counter, 9), 7);
  EXPECT_EQ(counter, 9);
}

TEST_F(Kernel, SystemTimeAndFileTimeConvert) {
  struct Case {
    // The third field is the day of the week, counted from Sunday as 0, so {1970, 1, 4, 1} is
    // Thursday, 1 January.
    SYSTEMTIME time;
    // Counted in units of 100 ns from the start of 1601, which makes the first case 0; the second
    // is the Unix epoch.
    ULONGLONG fileTime;
  } cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
      {{2024, 2, 4, 29, 23, 59, 59, 999}, 133537247999990000ULL},
  };
  for (const Case& c : cases) {
    FILETIME fileTime;
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &fileTime));
    EXPECT_EQ((ULONGLONG(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime, c.fileTime);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
    // The comparison covers the whole structure, so the day of the week must be worked out
    // correctly as well.
    EXPECT_EQ(std::memcmp(&back, &c.time, sizeof back), 0) << c.time.wYear;
  }
  SYSTEMTIME february30 = {2023, 2, 0, 30, 0, 0, 0, 0};
  FILETIME unused;
  EXPECT_FALSE(SystemTimeToFileTime(&february30, &unused));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // Subtracting the Unix epoch and dividing by the 10,000,000 units in a second gives a value that
  // can be compared with time().
  ULONGLONG seconds = ((ULONGLONG(now.dwHighDateTime) << 32 | now.dwLowDateTime) -
                       116444736000000000ULL) / 10000000;
  EXPECT_NEAR(double(seconds), double(::time(nullptr)), 2.0);
}

// A mutex of a name that another process holds.
class NamedMutex : public Kernel {
 protected:
  static std::unique_ptr<ChildProcess> Holder(const char* name) {
    auto holder = std::make_unique<ChildProcess>("winplat_kernel_helper",
                                                 std::vector<std::string>{"hold", name});
    // Reading this line first means that the helper has reported the mutex as taken before a test
    // tries it.
    EXPECT_EQ(holder->ReadLine(), "owned");
    return holder;
  }
};

TEST_F(NamedMutex, ExcludesAnotherProcessUntilItReleases) {
  auto holder = Holder("PrinterV820");
  SetLastError(0);
  HANDLE mutex = Mutex(TEXT("PrinterV820"));
  ASSERT_TRUE(mutex);
  // The call still gives a usable handle to the existing mutex; the last error is the only sign
  // that it was not newly made.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_TIMEOUT);

  holder->WriteLine("release");
  EXPECT_EQ(holder->ReadLine(), "released");
  EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  // The helper is let go only after the mutex has changed hands, so the wait above was satisfied
  // by a release and not by a process that ended.
  holder->CloseInput();
  EXPECT_EQ(holder->Wait(), 0);
}

TEST_F(NamedMutex, HolderThatDiesAbandonsItToProcessesThatHaveItOpen) {
  auto holder = Holder("Watched");
  auto other = Holder("Unwatched");
  // Opened before the kill: this handle keeps the mutex in being, so there is something left to
  // report as abandoned.
  HANDLE watched = Keep(OpenMutexW(SYNCHRONIZE, FALSE, TEXT("Watched")));
  ASSERT_TRUE(watched);
  holder->Kill();
  other->Kill();
  EXPECT_EQ(WaitForSingleObject(watched, 10000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(watched));

  // Nobody had the other one open when its holder died: the name is free and the mutex new.
  SetLastError(ERROR_ACCESS_DENIED);
  HANDLE fresh = Mutex(TEXT("Unwatched"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(fresh));
}

TEST(DebugOutput, GoesToStandardErrorOnlyWhenAsked) {
  winplat::testing::ScopedMachine machine;
  struct Case {
    const char* name;
    // Changes to the child's environment; the variable is explicitly unset in the second case, so
    // a value inherited from the test run has no influence.
    std::vector<std::string> set, unset;
    // The last two bytes are the UTF-8 form of é, so the text must arrive on standard error in
    // that encoding.
    std::string expected;
  } cases[] = {
      {"V820_DEBUG set", {"V820_DEBUG=1"}, {}, "line one\n|w\xC3\xA9"},
      {"V820_DEBUG unset", {}, {"V820_DEBUG"}, ""},
  };
  for (const Case& c : cases) {
    ChildProcess child("winplat_kernel_helper", {"debug", "line one\n"}, c.set, c.unset);
    EXPECT_EQ(child.ReadError(), c.expected) << c.name;
    EXPECT_EQ(child.Wait(), 0) << c.name;
  }
}

}  // namespace
