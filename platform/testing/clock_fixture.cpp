#include "winplat_testing/clock.h"

#include "kernel/clock.h"

namespace winplat::testing {

ScopedClockScale::ScopedClockScale(double scale) { clock::SetScale(scale); }
ScopedClockScale::~ScopedClockScale() { clock::SetScale(0); }

}  // namespace winplat::testing
