/*
 * Makes threads wait for one or all of a set of objects, with one lock and one condition variable
 * for the whole process. WaitForHandles resolves the handles to objects, and WaitForObjects tries
 * to take them under the lock, sleeping between attempts until a wake, a polling interval or the
 * deadline. Code that makes an object available has to change its state under WaitLock() and then
 * call WakeWaiters(), or a waiter may sleep on.
 */
#include "kernel/clock.h"
#include "kernel/waitable.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <vector>

namespace winplat {
namespace {

// How often a wait on an object that needs polling checks it again (real time).
constexpr auto kPollInterval = std::chrono::milliseconds(2);

// WaitMutex is not a std::mutex, which is why the condition variable is the _any kind.
struct WaitState {
  WaitMutex mutex;
  std::condition_variable_any changed;
};

WaitState& State() {
  static WaitState* state = new WaitState;  // outlives every static destructor
  return *state;
}

// One attempt to satisfy the wait, under the wait lock.
std::optional<DWORD> TrySatisfy(std::span<Waitable* const> objects, WaitFor mode,
                                DWORD threadId) {
  switch (mode) {
    // The lowest ready index wins and later objects are left untouched: if 1 and 2 of three are
    // ready, the result is WAIT_OBJECT_0 + 1 and object 2 stays available.
    case WaitFor::Any:
      for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->TryReserve(threadId)) continue;
        bool abandoned = objects[i]->Claim(threadId);
        return static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
      }
      return std::nullopt;
    // Reserves every object before claiming one, so a failed attempt takes nothing: if the third
    // of three is not ready, the first two reservations are cancelled.
    case WaitFor::All: {
      size_t reserved = 0;
      while (reserved < objects.size() && objects[reserved]->TryReserve(threadId)) ++reserved;
      if (reserved < objects.size()) {
        for (size_t i = 0; i < reserved; ++i) objects[i]->CancelReservation(threadId);
        return std::nullopt;
      }
      bool abandoned = false;
      // `|=` does not short-circuit, so every object is claimed even after one was found
      // abandoned. The result does not tell which one it was.
      for (Waitable* object : objects) abandoned |= object->Claim(threadId);
      return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
    }
  }
  return std::nullopt;
}

DWORD WaitForHandles(DWORD count, const HANDLE* handles, WaitFor mode, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The references keep every object alive for the wait even if a handle is closed meanwhile.
  std::vector<std::shared_ptr<Waitable>> owners;
  std::vector<Waitable*> objects;
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<Waitable> object = LookupHandleAs<Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // Compares objects, not handle values, so two handles to one object count as a duplicate. A
    // wait for any accepts duplicates and reports the first index.
    if (mode == WaitFor::All && std::find(objects.begin(), objects.end(), object.get()) !=
                                    objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    objects.push_back(object.get());
    owners.push_back(std::move(object));
  }
  return WaitForObjects(objects, mode, milliseconds);
}

}  // namespace

WaitMutex& WaitLock() { return State().mutex; }

// Wakes all, because waiters on different objects share the condition and a single wake could
// reach a thread that the change does not concern. Each one checks its own objects again.
void WakeWaiters() { State().changed.notify_all(); }

DWORD WaitForObjects(std::span<Waitable* const> objects, WaitFor mode, DWORD milliseconds) {
  const DWORD threadId = GetCurrentThreadId();
  // Fixed once before the loop, so wakes that do not satisfy the wait do not extend the timeout.
  const auto deadline = clock::Deadline(milliseconds);
  const bool polls = std::any_of(objects.begin(), objects.end(),
                                 [](const Waitable* object) { return object->NeedsPolling(); });
  WaitState& state = State();
  std::unique_lock lock(state.mutex);
  // Under the lock from its start to its end.
  struct WaitingForAny {
    std::span<Waitable* const> objects;
    DWORD threadId;
    bool any;
    WaitingForAny(std::span<Waitable* const> o, DWORD t, bool a) : objects(o), threadId(t), any(a) {
      if (any)
        for (Waitable* object : objects) object->BeginWaitForAny(threadId);
    }
    // `waiting` is declared after `lock` and so destroyed before it, which keeps these calls under
    // the lock on every way out.
    ~WaitingForAny() {
      if (any)
        for (Waitable* object : objects) object->EndWaitForAny(threadId);
    }
  } waiting(objects, threadId, mode == WaitFor::Any);
  for (;;) {
    // Tried before the clock is read, so a timeout of 0 still gets one attempt and an object that
    // is ready at the deadline counts.
    if (std::optional<DWORD> result = TrySatisfy(objects, mode, threadId)) return *result;
    const auto now = clock::RealClock::now();
    if (now >= deadline) return WAIT_TIMEOUT;
    // Another process releasing a named mutex does not notify this condition, so such waits wake
    // by themselves: a 5 ms wait checks at about 2, 4 and 5 ms. Without polling, a deadline of
    // time_point::max() means none.
    if (polls)
      state.changed.wait_until(lock, std::min(deadline, now + kPollInterval));
    else if (deadline == clock::RealClock::time_point::max())
      state.changed.wait(lock);
    else
      state.changed.wait_until(lock, deadline);
  }
}

}  // namespace winplat

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return winplat::WaitForHandles(1, &handle, winplat::WaitFor::Any, milliseconds);
}

// The alertable flag is ignored, so this ends just as the plain wait does.
DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL) {
  return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                             DWORD milliseconds) {
  return winplat::WaitForHandles(count, handles,
                                 waitAll ? winplat::WaitFor::All : winplat::WaitFor::Any,
                                 milliseconds);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll,
                               DWORD milliseconds, BOOL) {
  return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
}

void Sleep(DWORD milliseconds) { winplat::clock::SleepFor(milliseconds); }

DWORD SleepEx(DWORD milliseconds, BOOL) {
  winplat::clock::SleepFor(milliseconds);
  return 0;
}
