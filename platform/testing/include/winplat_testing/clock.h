// Simulated time for a test: the clock runs `scale` times as fast while the object lives.
#pragma once

#include <chrono>

namespace winplat::testing {

class ScopedClockScale {
 public:
  explicit ScopedClockScale(double scale);
  ~ScopedClockScale();
  ScopedClockScale(const ScopedClockScale&) = delete;
  ScopedClockScale& operator=(const ScopedClockScale&) = delete;
};

// The real time that `simulated` milliseconds take on the one clock at its scale now: for the
// stand-ins that wait on clocks of their own (the simulated printer), so that their delays keep
// their ratio to the package's time-outs at any scale.
std::chrono::nanoseconds RealDuration(std::chrono::milliseconds simulated);

}  // namespace winplat::testing
