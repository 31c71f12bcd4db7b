// The names a script may use without defining them: window, dialog and control styles,
// dialog ids, languages, resource types and version-information constants.
#pragma once

#include <cstdint>
#include <string>

namespace rc {

bool LookupSymbol(const std::string& name, int64_t& value);

}  // namespace rc
