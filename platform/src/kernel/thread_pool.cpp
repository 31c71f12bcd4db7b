#include "kernel/thread_pool.h"

#include "kernel/blocked_waits.h"

#include <winplat/errors.h>
#include <winplat/system.h>
#include <winplat/threadpool.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

struct _TP_WORK {
  PTP_WORK_CALLBACK callback;
  PVOID context;
  // Guarded by the pool's lock.
  size_t queued = 0;   // submitted callbacks not started yet
  size_t running = 0;  // callbacks running now
  bool closed = false;
};

namespace winplat {
namespace {

// One thread per processor, started with the first submission. The pool is never destroyed:
// its threads wait on its lock until the process ends, past the static destructors.
class Pool {
 public:
  static Pool& Instance() {
    static Pool* const pool = new Pool;
    return *pool;
  }

  void Submit(PTP_WORK work) {
    {
      std::lock_guard lock(mutex_);
      if (StartThreads()) {
        if (work->queued++ == 0) queue_.push_back(work);
        wake_.notify_one();
        return;
      }
    }
    // Without a thread the callback runs on the caller's.
    work->callback(nullptr, work->context, work);
  }

  void Wait(PTP_WORK work, bool cancelPending) {
    std::unique_lock lock(mutex_);
    if (cancelPending && work->queued > 0) {
      work->queued = 0;
      queue_.erase(std::find(queue_.begin(), queue_.end(), work));
    }
    auto finished = [&] { return work->queued == 0 && work->running == 0; };
    if (finished()) return;
    BlockedOn blocked(work);
    done_.wait(lock, finished);
  }

  void Close(PTP_WORK work) {
    std::lock_guard lock(mutex_);
    if (work->queued == 0 && work->running == 0)
      delete work;
    else
      work->closed = true;
  }

 private:
  // False when not one thread could be started.
  bool StartThreads() {
    if (!threads_.empty()) return true;
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    const DWORD count = std::max<DWORD>(info.dwNumberOfProcessors, 1);
    try {
      for (DWORD i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); }).detach();
    } catch (const std::exception&) {
    }
    return !threads_.empty();
  }

  // Takes callbacks in turn from the works in the queue: a work with more of them goes to the
  // back, so that several works share the threads.
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !queue_.empty(); });
      PTP_WORK work = queue_.front();
      queue_.pop_front();
      if (--work->queued > 0) queue_.push_back(work);
      ++work->running;
      lock.unlock();
      work->callback(nullptr, work->context, work);
      lock.lock();
      --work->running;
      if (work->queued > 0 || work->running > 0) continue;
      if (work->closed)
        delete work;
      else
        done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // the queue has work
  std::condition_variable done_;  // a work has no callback left
  std::deque<PTP_WORK> queue_;    // works with queued callbacks, each once
  std::vector<std::thread> threads_;
};

struct Parts {
  const std::function<void(DWORD)>* run;
  DWORD count;
  std::atomic<DWORD> next{0};

  void RunAll() {
    for (DWORD part; (part = next.fetch_add(1, std::memory_order_relaxed)) < count;) (*run)(part);
  }
};

}  // namespace

void RunParts(DWORD count, const std::function<void(DWORD part)>& run) {
  Parts parts{.run = &run, .count = count};
  PTP_WORK work =
      count > 1 ? CreateThreadpoolWork([](PTP_CALLBACK_INSTANCE, PVOID context,
                                          PTP_WORK) { static_cast<Parts*>(context)->RunAll(); },
                                       &parts, nullptr)
                : nullptr;
  if (work != nullptr)
    for (DWORD i = 1; i < count; ++i) SubmitThreadpoolWork(work);
  parts.RunAll();
  if (work == nullptr) return;
  WaitForThreadpoolWorkCallbacks(work, TRUE);
  CloseThreadpoolWork(work);
}

}  // namespace winplat

using winplat::Pool;

PTP_WORK CreateThreadpoolWork(PTP_WORK_CALLBACK callback, PVOID context,
                              PTP_CALLBACK_ENVIRON environment) {
  if (callback == nullptr || environment != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return new (std::nothrow) TP_WORK{.callback = callback, .context = context};
}

VOID SubmitThreadpoolWork(PTP_WORK work) {
  if (work != nullptr) Pool::Instance().Submit(work);
}

VOID WaitForThreadpoolWorkCallbacks(PTP_WORK work, BOOL cancelPending) {
  if (work != nullptr) Pool::Instance().Wait(work, cancelPending != FALSE);
}

VOID CloseThreadpoolWork(PTP_WORK work) {
  if (work != nullptr) Pool::Instance().Close(work);
}
