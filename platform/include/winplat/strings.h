// Wide and narrow string functions of the Windows API.
//
// Wide formats follow Windows: in a wide function %s and %c take wide arguments and %S, %C
// narrow ones (in a narrow function the other way round); %hs/%hc are always narrow, %ls/%lc
// and %ws always wide. The l size prefix is 32-bit as on Windows (%ld takes a LONG); ll and I64
// take 64-bit values, I and z pointer-sized ones. %n is not supported.
//
// Code pages: the machine's ANSI and OEM code pages are both UTF-8 (65001), as on a Windows
// machine set to "Unicode UTF-8 for worldwide language support": narrow text round-trips
// through wide text without loss. 1252, 28591 (ISO 8859-1) and 20127 (US-ASCII) convert as
// well; an unpaired surrogate becomes the default character.
//
// Case-insensitive comparison folds ASCII and Latin-1 letters.
#pragma once

#include <winplat/types.h>

#include <cstdarg>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080
#define ERROR_NO_UNICODE_TRANSLATION 1113L

WINPLAT_API UINT GetACP();
WINPLAT_API UINT GetOEMCP();
WINPLAT_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                                    LPWSTR wide, int wideCount);
WINPLAT_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount,
                                    LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                                    LPBOOL usedDefaultChar);

WINPLAT_API int lstrlenW(LPCWSTR text);
WINPLAT_API int lstrlenA(LPCSTR text);
WINPLAT_API LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src);
WINPLAT_API LPSTR lstrcpyA(LPSTR dest, LPCSTR src);
// Copies at most max - 1 characters and always terminates (for max > 0).
WINPLAT_API LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int max);
WINPLAT_API LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int max);
WINPLAT_API LPWSTR lstrcatW(LPWSTR dest, LPCWSTR src);
WINPLAT_API LPSTR lstrcatA(LPSTR dest, LPCSTR src);
// -1, 0 or 1. lstrcmp orders as the user's locale would: case-insensitively first, then
// lower case before upper case. lstrcmpi ignores case.
WINPLAT_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
WINPLAT_API int lstrcmpA(LPCSTR a, LPCSTR b);
WINPLAT_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
WINPLAT_API int lstrcmpiA(LPCSTR a, LPCSTR b);

WINPLAT_API LPWSTR CharUpperW(LPWSTR text);
WINPLAT_API LPWSTR CharLowerW(LPWSTR text);

// At most 1024 characters, the terminator included; returns the characters stored.
WINPLAT_API int wsprintfW(LPWSTR out, LPCWSTR format, ...);
WINPLAT_API int wsprintfA(LPSTR out, LPCSTR format, ...);
WINPLAT_API int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args);
WINPLAT_API int wvsprintfA(LPSTR out, LPCSTR format, va_list args);

// The calls' UNICODE names, as Windows' headers define them.
#define CharLower CharLowerW
#define CharUpper CharUpperW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrlen lstrlenW
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW
