#include "kernel/blocked_waits.h"

#include <winplat/kernel.h>

#include <mutex>

// The section's lock is a recursive mutex that InitializeCriticalSection allocates and
// DeleteCriticalSection frees; the other fields stay zero.
namespace {

std::recursive_mutex& LockOf(LPCRITICAL_SECTION section) {
  return *static_cast<std::recursive_mutex*>(section->LockSemaphore);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  *section = CRITICAL_SECTION{};
  section->LockSemaphore = new std::recursive_mutex;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  InitializeCriticalSection(section);
  section->SpinCount = spinCount;
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  std::recursive_mutex& lock = LockOf(section);
  if (lock.try_lock()) return;
  winplat::BlockedOn blocked(section);
  lock.lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return LockOf(section).try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) { LockOf(section).unlock(); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete static_cast<std::recursive_mutex*>(section->LockSemaphore);
  *section = CRITICAL_SECTION{};
}
