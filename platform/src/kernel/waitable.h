// The base of every object that WaitForSingleObject and WaitForMultipleObjects accept, and the
// wait itself. Internal to winplat.
//
// One process-wide lock guards the state of every waitable object, and one condition wakes
// every waiter to check again. An area adds a kind of its own like this:
//
//   class SocketEvent : public Waitable {
//     bool TryReserve(DWORD) override { return signalled_; }  // WaitLock() held
//     bool signalled_ = false;
//   };
//   { std::lock_guard lock(WaitLock()); event->signalled_ = true; }
//   WakeWaiters();
//
// An object whose state changes where no WakeWaiters call can follow it (another process, a
// socket) answers NeedsPolling() with true; waits on it check again every few milliseconds.
#pragma once

#include "core/handles.h"
#include "kernel/wait_mutex.h"

#include <winplat/types.h>

#include <memory>
#include <span>

namespace winplat {

// Guards the state of every Waitable. Never held for long; never block while holding it, and
// never take it again while holding it (wait_mutex.h).
WaitMutex& WaitLock();

// Wakes every waiting thread to check its objects again. Call it after changing an object's
// state under WaitLock(), with the lock held or released.
void WakeWaiters();

class Waitable : public KernelObject {
 public:
  // All of these are called with WaitLock() held, on the waiting thread.

  // Whether a wait by thread `threadId` is satisfied now. May reserve something outside the
  // process (a lock file); a reservation is then either claimed or cancelled.
  virtual bool TryReserve(DWORD threadId) = 0;
  // Gives back what TryReserve took when a wait for all objects does not complete.
  virtual void CancelReservation(DWORD threadId) { (void)threadId; }
  // Completes the wait: an auto-reset event resets, a mutex becomes owned. True when the
  // object was a mutex that its owner abandoned.
  virtual bool Claim(DWORD threadId) {
    (void)threadId;
    return false;
  }
  // True when the state may change without a WakeWaiters call.
  virtual bool NeedsPolling() const { return false; }
  // A wait for any of its objects begins and ends on thread `threadId`.
  virtual void BeginWaitForAny(DWORD threadId) { (void)threadId; }
  virtual void EndWaitForAny(DWORD threadId) { (void)threadId; }
};

enum class WaitFor { Any, All };

// Waits for the objects as WaitForMultipleObjects does and returns what it returns:
// WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i or WAIT_TIMEOUT (1 to MAXIMUM_WAIT_OBJECTS distinct
// objects; the caller checks that). `milliseconds` is simulated time.
DWORD WaitForObjects(std::span<Waitable* const> objects, WaitFor mode, DWORD milliseconds);

}  // namespace winplat
