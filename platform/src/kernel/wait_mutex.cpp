/*
 * Wraps the mutex behind the wait lock and, when WINPLAT_CHECK_LOCK_OWNER is defined, records
 * which thread holds it. A thread that takes the lock again then gets a message, a stack trace and
 * an abort instead of a silent hang.
 */
#include "kernel/wait_mutex.h"

#include <winplat/kernel.h>

#include <cstdio>
#include <cstdlib>

// Set in the sanitizer builds only, whose compilers carry the sanitizers' interface.
#ifdef WINPLAT_CHECK_LOCK_OWNER
#include <sanitizer/common_interface_defs.h>
#define WINPLAT_PRINT_STACK() __sanitizer_print_stack_trace()
#else
#define WINPLAT_PRINT_STACK() ((void)0)
#endif

namespace winplat {
namespace {

// Relaxed order is enough: only the calling thread stores its own id, so it can read that id only
// while it holds the lock itself.
[[maybe_unused]] void CheckNotHeld(const std::atomic<std::thread::id>& owner) {
  if (owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
  std::fprintf(stderr,
               "winplat: thread %lu takes the wait lock that it holds already (it would hang); "
               "a call under the lock must take the held lock, not the lock again\n",
               static_cast<unsigned long>(GetCurrentThreadId()));
  WINPLAT_PRINT_STACK();
  std::abort();
}

}  // namespace

bool WaitMutex::ChecksOwner() {
#ifdef WINPLAT_CHECK_LOCK_OWNER
  return true;
#else
  return false;
#endif
}

void WaitMutex::lock() {
#ifdef WINPLAT_CHECK_LOCK_OWNER
  CheckNotHeld(owner_);
  mutex_.lock();
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#else
  mutex_.lock();
#endif
}

bool WaitMutex::try_lock() {
#ifdef WINPLAT_CHECK_LOCK_OWNER
  CheckNotHeld(owner_);
  // On failure owner_ stays as it is, since it belongs to the holder.
  if (!mutex_.try_lock()) return false;
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  return true;
#else
  return mutex_.try_lock();
#endif
}

void WaitMutex::unlock() {
#ifdef WINPLAT_CHECK_LOCK_OWNER
  // Cleared before the unlock; afterwards it could erase the id of the next holder.
  owner_.store(std::thread::id(), std::memory_order_relaxed);
#endif
  mutex_.unlock();
}

}  // namespace winplat
