// Debugger output: the text goes to standard error (UTF-8, as it stands) when the environment
// sets V820_DEBUG, and nowhere otherwise.
#pragma once

#include <winplat/types.h>

WINPLAT_API void OutputDebugStringA(LPCSTR text);
WINPLAT_API void OutputDebugStringW(LPCWSTR text);
#define OutputDebugString OutputDebugStringW
