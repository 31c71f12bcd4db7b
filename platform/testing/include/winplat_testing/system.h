// What the machine says it is.
#pragma once

#include <cstdint>
#include <string>

namespace winplat::testing {

// The Windows version that GetVersionExW reports from now on.
void SetWindowsVersion(uint32_t major, uint32_t minor, const std::u16string& build);

}  // namespace winplat::testing
