// Simulated time for a test: the clock runs `scale` times as fast while the object lives.
#pragma once

namespace winplat::testing {

class ScopedClockScale {
 public:
  explicit ScopedClockScale(double scale);
  ~ScopedClockScale();
  ScopedClockScale(const ScopedClockScale&) = delete;
  ScopedClockScale& operator=(const ScopedClockScale&) = delete;
};

}  // namespace winplat::testing
