// The printf engine behind wsprintf, StringCchPrintf and swprintf_s. Internal to winplat.
#pragma once

#include <cstdarg>
#include <string>

namespace winplat {

// Formats with Windows' rules (see winplat/strings.h) into out, which is replaced. Ch is the
// width of the function: char16_t for the wide functions, char for the narrow ones.
template <class Ch>
void FormatWindows(std::basic_string<Ch>& out, const Ch* format, va_list args);

}  // namespace winplat
