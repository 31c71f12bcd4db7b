/*
 * Runs each created thread as a detached std::thread that shares a waitable Thread object with the
 * handle given to the caller. The new thread reports its id, waits until it is resumed, runs the
 * start routine and then marks the object ended and wakes the waiters. The suspend count, the exit
 * code and the ended flag are shared between threads under WaitLock().
 */
#include "kernel/event.h"
#include "kernel/mutex.h"
#include "kernel/waitable.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <sys/types.h>
#include <unistd.h>

#include <future>
#include <system_error>
#include <thread>

namespace winplat {
namespace {

// A thread made by CreateThread; signalled when it has ended.
class Thread : public Waitable {
 public:
  // With a count of 0 the event starts set, so Run goes straight on to the start routine.
  explicit Thread(DWORD suspendCount)
      : suspendCount_(suspendCount),
        resumed_(EventReset::Manual, suspendCount == 0) {}

  // Consumes nothing, and ended_ never goes back to false, so every wait after the end succeeds.
  bool TryReserve(DWORD) override { return ended_; }

  void Run(LPTHREAD_START_ROUTINE start, LPVOID parameter) {
    Waitable* resumed = &resumed_;
    WaitForObjects({&resumed, 1}, WaitFor::Any, INFINITE);
    DWORD exitCode = start(parameter);
    // Comes before ended_ is set, so that a thread woken by this one's end finds its mutexes
    // already abandoned.
    AbandonOwnedMutexes();
    {
      std::lock_guard lock(WaitLock());
      exitCode_ = exitCode;
      ended_ = true;
    }
    WakeWaiters();
  }

  // The previous suspend count.
  DWORD Resume() {
    DWORD previous;
    {
      std::lock_guard lock(WaitLock());
      previous = suspendCount_;
      if (suspendCount_ > 0) --suspendCount_;
      // Only the step from 1 to 0 lets the thread run: at 0 it was resumed before, and from 2 it
      // goes to 1 and stays suspended.
      if (previous != 1) return previous;
    }
    resumed_.Set();
    return previous;
  }

  DWORD ExitCode() {
    std::lock_guard lock(WaitLock());
    return ended_ ? exitCode_ : STILL_ACTIVE;
  }

  DWORD id = 0;  // set before CreateThread returns, constant afterwards

 private:
  // Guarded by WaitLock().
  DWORD suspendCount_;
  bool ended_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
  Event resumed_;
};

}  // namespace
}  // namespace winplat

using winplat::Thread;

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE startAddress,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
  if (!startAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<Thread>((creationFlags & CREATE_SUSPENDED) ? 1 : 0);
  std::promise<DWORD> started;
  std::future<DWORD> id = started.get_future();
  try {
    // The lambda holds its own reference to the object, so closing the handle early does not
    // destroy it under the running thread. It is mutable because setting the moved-in promise
    // changes it.
    std::thread([thread, startAddress, parameter, started = std::move(started)]() mutable {
      started.set_value(GetCurrentThreadId());
      thread->Run(startAddress, parameter);
    }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Blocks until the new thread has reported its id. That also works for a suspended thread, which
  // reports before Run starts to wait.
  thread->id = id.get();
  if (threadId) *threadId = thread->id;
  return winplat::InsertHandle(std::move(thread));
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = winplat::LookupHandleAs<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  return thread->Resume();
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = winplat::LookupHandleAs<Thread>(handle);
  if (!thread || !exitCode) {
    // When both arguments are bad, the handle's error is the one reported.
    SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = thread->ExitCode();
  return TRUE;
}

DWORD GetThreadId(HANDLE handle) {
  auto thread = winplat::LookupHandleAs<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return thread->id;
}
