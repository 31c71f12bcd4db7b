#include "winplat_testing/clock.h"

#include "kernel/clock.h"

namespace winplat::testing {

ScopedClockScale::ScopedClockScale(double scale) { clock::SetScale(scale); }
ScopedClockScale::~ScopedClockScale() { clock::SetScale(0); }

std::chrono::nanoseconds RealDuration(std::chrono::milliseconds simulated) {
  return clock::ToReal(simulated);
}

}  // namespace winplat::testing
