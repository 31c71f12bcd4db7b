#include "window_thread_slots.h"

WindowThreadSlots::WindowThreadSlots(LONG count) : free_(count) {
  InitializeCriticalSection(&lock_);
  given_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

WindowThreadSlots::~WindowThreadSlots() {
  if (given_) CloseHandle(given_);
  DeleteCriticalSection(&lock_);
}

void WindowThreadSlots::Take() {
  for (;;) {
    EnterCriticalSection(&lock_);
    if (free_ > 0) {
      --free_;
      LeaveCriticalSection(&lock_);
      return;
    }
    LeaveCriticalSection(&lock_);
    // A slot given since the test above has set the event already.
    WaitForSingleObject(given_, INFINITE);
  }
}

void WindowThreadSlots::Give() {
  EnterCriticalSection(&lock_);
  ++free_;
  SetEvent(given_);
  LeaveCriticalSection(&lock_);
}
