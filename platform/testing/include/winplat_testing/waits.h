// How long the test API's waits wait unless told: ample for a loaded machine under a sanitizer.
// A wait ends as soon as its condition holds, so only a failing wait takes it whole.
#pragma once

#include <windows.h>

#include <functional>

namespace winplat::testing {

inline constexpr DWORD kTestWaitMs = 30000;

// Looks at `condition` until it holds (true) or `timeoutMs` have passed on the one clock
// (false). The looks are a millisecond of real time apart at any scale, so that a fast clock
// does not make a busy loop of the wait.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kTestWaitMs);

// Waits until thread `threadId` (GetCurrentThreadId's number) is seen blocked on `object`: a
// CRITICAL_SECTION it waits to enter, or a thread-pool work whose callbacks it waits for
// (WaitForThreadpoolWorkCallbacks). False after `timeoutMs`. A thread seen there has not gone
// past the wait and does not until the object lets it.
bool WaitBlockedOn(DWORD threadId, const void* object, DWORD timeoutMs = kTestWaitMs);

}  // namespace winplat::testing
