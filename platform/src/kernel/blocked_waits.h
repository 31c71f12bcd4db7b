// Which object each blocked thread waits for, so that a test can see a thread blocked on a lock
// instead of assuming it from a sleep (winplat_testing/waits.h: WaitBlockedOn). Internal to
// winplat.
#pragma once

#include <winplat/types.h>

namespace winplat {

// While it lives, the calling thread counts as blocked on `object`: a CRITICAL_SECTION it
// waits to enter, a thread-pool work whose callbacks it waits for. Made only where the thread
// cannot go on by itself, just before it blocks.
class BlockedOn {
 public:
  explicit BlockedOn(const void* object);
  ~BlockedOn();
  BlockedOn(const BlockedOn&) = delete;
  BlockedOn& operator=(const BlockedOn&) = delete;
};

// Whether thread `threadId` is blocked on `object` now.
bool IsBlockedOn(DWORD threadId, const void* object);

}  // namespace winplat
