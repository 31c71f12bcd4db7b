// Event objects (CreateEventW), also used inside the kernel area. Internal to winplat.
#pragma once

#include "kernel/waitable.h"

#include <map>

namespace winplat {

enum class EventReset { Manual, Auto };

class Event : public Waitable {
 public:
  Event(EventReset reset, bool signalled) : reset_(reset), signalled_(signalled) {}

  // Each takes WaitLock() itself.
  void Set();
  void Reset();

  bool TryReserve(DWORD threadId) override;
  bool Claim(DWORD) override;
  void BeginWaitForAny(DWORD threadId) override;
  void EndWaitForAny(DWORD threadId) override;

 private:
  const EventReset reset_;
  // Guarded by WaitLock().
  bool signalled_;
  // Set calls so far, and what it was when each waiting thread began: a manual-reset event
  // releases every thread that waited when it was set, even when it is reset before they run.
  unsigned long long sets_ = 0;
  std::map<DWORD, unsigned long long> waiting_;
};

}  // namespace winplat
