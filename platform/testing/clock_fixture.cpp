/*
 * Lets tests set the simulated clock's rate and wait for conditions, with time-outs handled by the
 * kernel clock's polling.
 */
#include "winplat_testing/clock.h"
#include "winplat_testing/waits.h"

#include "kernel/blocked_waits.h"
#include "kernel/clock.h"

namespace winplat::testing {

ScopedClockScale::ScopedClockScale(double scale) { clock::SetScale(scale); }
// The scale goes to 0, not back to an earlier value, so scopes do not nest.
ScopedClockScale::~ScopedClockScale() { clock::SetScale(0); }

std::chrono::nanoseconds RealDuration(std::chrono::milliseconds simulated) {
  return clock::ToReal(simulated);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  return clock::PollUntil(condition, timeoutMs);
}

bool WaitBlockedOn(DWORD threadId, const void* object, DWORD timeoutMs) {
  return WaitUntil([&] { return IsBlockedOn(threadId, object); }, timeoutMs);
}

}  // namespace winplat::testing
