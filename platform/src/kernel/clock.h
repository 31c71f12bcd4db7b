// The one clock behind every wait, Sleep, GetTickCount and QueryPerformanceCounter, and the
// clock other areas use for their time-outs (sockets, pipes). Internal to winplat.
//
// Simulated time runs V820_CLOCK_SCALE times as fast as real time (default 1; any positive
// number, read once per process): with 10, Sleep(1000) takes 100 ms and GetTickCount advances
// by about 1000 meanwhile. At a fixed scale the simulated time is the real monotonic time
// times the scale, so processes with the same scale agree on it.
#pragma once

#include <winplat/types.h>

#include <chrono>

namespace winplat::clock {

using RealClock = std::chrono::steady_clock;

// Simulated time since an arbitrary origin.
std::chrono::nanoseconds Now();

double Scale();
// Changes the scale from now on (tests); the simulated time goes on without a jump. A value
// that is not positive goes back to V820_CLOCK_SCALE.
void SetScale(double scale);

// The real duration of a simulated one.
std::chrono::nanoseconds ToReal(std::chrono::nanoseconds simulated);

// The real instant at which a time-out of `milliseconds` simulated milliseconds, started now,
// ends; INFINITE gives RealClock::time_point::max().
RealClock::time_point Deadline(DWORD milliseconds);

// Real milliseconds left until a deadline, rounded up, for poll() and friends: -1 for
// time_point::max(), 0 once it has passed.
int RealMillisecondsUntil(RealClock::time_point deadline);

// Blocks the calling thread for `milliseconds` simulated milliseconds (INFINITE: for ever).
void SleepFor(DWORD milliseconds);

// The pause between two looks of a loop that polls a condition: a millisecond of real time at
// any scale, so that a fast clock does not make a busy loop of it.
void PollPause();

// Looks at `condition` until it holds (true) or `milliseconds` simulated milliseconds have
// passed (false); it looks once more after the time is up.
template <class Condition>
bool PollUntil(Condition condition, DWORD milliseconds) {
  const auto deadline = Now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (condition()) return true;
    if (Now() >= deadline) return condition();
    PollPause();
  }
}

}  // namespace winplat::clock
