// Event objects (CreateEventW), also used inside the kernel area. Internal to winplat.
#pragma once

#include "kernel/waitable.h"

namespace winplat {

enum class EventReset { Manual, Auto };

class Event : public Waitable {
 public:
  Event(EventReset reset, bool signalled) : reset_(reset), signalled_(signalled) {}

  // Each takes WaitLock() itself.
  void Set();
  void Reset();

  bool TryReserve(DWORD) override { return signalled_; }
  bool Claim(DWORD) override;

 private:
  const EventReset reset_;
  bool signalled_;  // guarded by WaitLock()
};

}  // namespace winplat
