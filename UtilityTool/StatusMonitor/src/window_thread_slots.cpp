#include "window_thread_slots.h"

WindowThreadSlots::WindowThreadSlots(LONG count)
    : free_(count), given_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

void WindowThreadSlots::Take() {
  for (;;) {
    {
      ScopedLock hold(lock_);
      if (free_ > 0) {
        --free_;
        return;
      }
    }
    // A slot given since the test above has set the event already.
    WaitForSingleObject(given_.Get(), INFINITE);
  }
}

void WindowThreadSlots::Give() {
  ScopedLock hold(lock_);
  ++free_;
  SetEvent(given_.Get());
}
