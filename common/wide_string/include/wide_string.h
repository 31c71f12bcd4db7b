// Windows text as the package holds it: WCHAR strings, written with TEXT("...") literals.
// WCHAR is wchar_t on Windows and 16 bits wide on the stand-in too: UTF-16 on both.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

using WideString = std::basic_string<WCHAR>;
using WideStringView = std::basic_string_view<WCHAR>;
