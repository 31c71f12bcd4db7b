// Environment variables as the stand-in sees them. Internal to winplat.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace winplat {

// The value of a variable: set by this process (SetEnvironmentVariableW), else the machine's
// own (SystemRoot, PUBLIC, TEMP, ...), else the host environment's. Names compare without
// regard to letter case, except in the host environment.
std::optional<std::u16string> LookupEnvironment(std::u16string_view name);

}  // namespace winplat
