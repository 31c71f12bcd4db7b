/*
 * Checks the thread pool work calls and RunParts through two callbacks: Count adds to an atomic,
 * and PassGate holds its pool thread in a Gate. Holding as many callbacks as there are processors
 * fills the pool, which lets a test decide when the next callback can start. The gate's counters
 * change under its mutex, and each change wakes the waiters to check their conditions again. Works
 * and callbacks point at a Gate or a counter on the test's stack, so a test waits for its
 * callbacks before that object goes.
 */
#include <windows.h>

#include "kernel/thread_pool.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

DWORD Processors() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

// A gate that callbacks wait at until it opens or lets one through; it counts who arrived and
// who left.
struct Gate {
  struct Arrival {
    std::thread::id thread;
    DWORD leftBefore;  // callbacks that had left by then
  };
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  DWORD passes = 0;  // callbacks it lets through while closed
  DWORD arrived = 0, left = 0;
  std::set<std::thread::id> threads;
  std::vector<Arrival> arrivals;
  // Compared with the thread of the last arrival, to show that a freed pool thread is used again.
  std::thread::id firstToLeave;

  // A callback that a closed work still runs may be inside Pass when the test ends.
  ~Gate() {
    // The lock is held when left reaches arrived, so the last callback has finished changing the
    // gate by then. Callbacks that have not arrived yet are not waited for.
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 10s, [&] { return left == arrived; });
  }

  // Waits until it opens or lets this one through (or 10 s pass, so that a fault fails
  // instead of hanging).
  void Pass() {
    std::unique_lock lock(mutex);
    ++arrived;
    threads.insert(std::this_thread::get_id());
    // Recorded under the same lock as the counters, so leftBefore is exact: with 8 processors, the
    // ninth callback can arrive only after one left and records 1.
    arrivals.push_back({std::this_thread::get_id(), left});
    changed.notify_all();
    changed.wait_for(lock, 10s, [&] { return open || passes > 0; });
    // Every waiter is woken, but the first to get the lock uses up the pass, so the others see 0
    // and wait on. An open gate uses up no passes.
    if (!open && passes > 0) --passes;
    if (left++ == 0) firstToLeave = std::this_thread::get_id();
    changed.notify_all();
  }
  bool AwaitArrivals(DWORD count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return arrived >= count; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  void LetOneThrough() {
    std::lock_guard lock(mutex);
    ++passes;
    changed.notify_all();
  }
};

void CALLBACK PassGate(PTP_CALLBACK_INSTANCE, PVOID context, PTP_WORK) {
  static_cast<Gate*>(context)->Pass();
}

void CALLBACK Count(PTP_CALLBACK_INSTANCE, PVOID context, PTP_WORK) {
  static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

TEST(ThreadPool, EverySubmissionRunsOnceAndTheWaitOutlastsThem) {
  std::atomic<int> runs = 0;
  PTP_WORK work = CreateThreadpoolWork(Count, &runs, nullptr);
  ASSERT_NE(work, nullptr);
  for (int round = 1; round <= 3; ++round) {
    for (int i = 0; i < 100; ++i) SubmitThreadpoolWork(work);
    // FALSE lets queued callbacks run rather than dropping them. The same work is used again each
    // round, so the total goes 100, 200, 300.
    WaitForThreadpoolWorkCallbacks(work, FALSE);
    EXPECT_EQ(runs.load(), 100 * round);
  }
  CloseThreadpoolWork(work);
}

TEST(ThreadPool, CallbacksRunInParallelOnOneThreadPerProcessor) {
  const DWORD processors = Processors();
  Gate gate;
  PTP_WORK work = CreateThreadpoolWork(PassGate, &gate, nullptr);
  ASSERT_NE(work, nullptr);
  // One more than the pool has threads: that one starts only when another has returned, on
  // the thread it left.
  for (DWORD i = 0; i <= processors; ++i) SubmitThreadpoolWork(work);
  EXPECT_TRUE(gate.AwaitArrivals(processors));
  {
    std::lock_guard lock(gate.mutex);
    EXPECT_EQ(gate.threads.size(), processors);
    // The submitting thread must not run callbacks itself, or it would block in the gate.
    EXPECT_EQ(gate.threads.count(std::this_thread::get_id()), 0u);
  }
  gate.LetOneThrough();
  EXPECT_TRUE(gate.AwaitArrivals(processors + 1));
  {
    std::lock_guard lock(gate.mutex);
    EXPECT_EQ(gate.arrivals.back().leftBefore, 1u);
    EXPECT_EQ(gate.arrivals.back().thread, gate.firstToLeave);
    EXPECT_EQ(gate.threads.size(), processors);
  }
  // Opening must come before the wait, which would otherwise last until the held callbacks give up
  // after 10 s.
  gate.Open();
  WaitForThreadpoolWorkCallbacks(work, FALSE);
  EXPECT_EQ(gate.arrived, processors + 1);
  CloseThreadpoolWork(work);
}

TEST(ThreadPool, CancellingDropsTheCallbacksNotStartedAndWaitsForTheOthers) {
  const DWORD processors = Processors();
  Gate gate;
  PTP_WORK blocking = CreateThreadpoolWork(PassGate, &gate, nullptr);
  std::atomic<int> runs = 0;
  PTP_WORK queued = CreateThreadpoolWork(Count, &runs, nullptr);
  ASSERT_NE(blocking, nullptr);
  ASSERT_NE(queued, nullptr);
  // Fills every pool thread, so that nothing submitted to the other work can start before it is
  // cancelled.
  for (DWORD i = 0; i < processors; ++i) SubmitThreadpoolWork(blocking);
  ASSERT_TRUE(gate.AwaitArrivals(processors));
  for (int i = 0; i < 10; ++i) SubmitThreadpoolWork(queued);
  WaitForThreadpoolWorkCallbacks(queued, TRUE);
  EXPECT_EQ(runs.load(), 0);

  std::atomic<DWORD> waiterThread = 0;
  std::atomic<bool> waited = false;
  // The wait needs a thread of its own, because it blocks until this thread opens the gate.
  std::thread waiter([&] {
    waiterThread = GetCurrentThreadId();
    WaitForThreadpoolWorkCallbacks(blocking, TRUE);
    waited = true;
  });
  // No thread has the id 0, so a nonzero value means the waiter has started. Only then can it be
  // looked up as blocked on the work.
  EXPECT_TRUE(winplat::testing::WaitUntil([&] { return waiterThread != 0; }) &&
              winplat::testing::WaitBlockedOn(waiterThread, blocking));
  EXPECT_FALSE(waited);
  gate.Open();
  waiter.join();
  // All of these had started before the cancelling wait, so it dropped none of them.
  EXPECT_EQ(gate.arrived, processors);
  CloseThreadpoolWork(blocking);
  CloseThreadpoolWork(queued);
}

TEST(ThreadPool, ClosingAWorkWithCallbacksOutstandingFreesItAfterThem) {
  Gate gate;
  PTP_WORK work = CreateThreadpoolWork(PassGate, &gate, nullptr);
  ASSERT_NE(work, nullptr);
  SubmitThreadpoolWork(work);
  SubmitThreadpoolWork(work);
  ASSERT_TRUE(gate.AwaitArrivals(1));
  CloseThreadpoolWork(work);
  gate.Open();
  // The second arrival shows that a submission made before the close still runs, even if it was
  // queued at that time.
  EXPECT_TRUE(gate.AwaitArrivals(2));
  // The pool is still in service afterwards.
  std::atomic<int> runs = 0;
  PTP_WORK next = CreateThreadpoolWork(Count, &runs, nullptr);
  SubmitThreadpoolWork(next);
  WaitForThreadpoolWorkCallbacks(next, FALSE);
  EXPECT_EQ(runs.load(), 1);
  CloseThreadpoolWork(next);
}

TEST(ThreadPool, WorkNeedsACallbackAndTheDefaultPool) {
  SetLastError(0);
  EXPECT_EQ(CreateThreadpoolWork(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  alignas(8) BYTE environment[64] = {};
  SetLastError(0);
  EXPECT_EQ(
      CreateThreadpoolWork(Count, nullptr, reinterpret_cast<PTP_CALLBACK_ENVIRON>(environment)),
      nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ThreadPool, RunPartsRunsEachPartOnce) {
  for (const DWORD count : {1u, 3u, 50u}) {
    std::vector<std::atomic<int>> runs(count);
    // The counts are read straight after the call, so RunParts has to return only when its parts
    // have finished.
    winplat::RunParts(count, [&](DWORD part) { runs[part].fetch_add(1); });
    for (DWORD part = 0; part < count; ++part) EXPECT_EQ(runs[part].load(), 1) << count;
  }
}

}  // namespace
