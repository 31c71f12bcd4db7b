// Windows text as the package holds it: WCHAR strings, written with TEXT("...") literals.
// WCHAR is wchar_t on Windows and char16_t on the stand-in, UTF-16 on both.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

using WideString = std::basic_string<WCHAR>;
using WideStringView = std::basic_string_view<WCHAR>;
