// How long the test API's waits wait unless told: ample for a loaded machine under a sanitizer.
// A wait ends as soon as its condition holds, so only a failing wait takes it whole.
#pragma once

#include <windows.h>

namespace winplat::testing {

inline constexpr DWORD kTestWaitMs = 30000;

}  // namespace winplat::testing
