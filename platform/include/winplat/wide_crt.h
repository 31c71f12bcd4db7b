// The C runtime's wide-string functions for UTF-16 text (WCHAR), as Windows code calls them.
// wcstol and its kin are left out: overloading them would break the C++ library's own use of
// them. _wtoi, _wtol and _wtof read a number.
// The _s forms return 0, EINVAL for a null argument or ERANGE when the destination is too
// small (then it holds an empty string); they never call an invalid-parameter handler.
#pragma once

#include <winplat/types.h>

#include <cerrno>
#include <cstdarg>

typedef int errno_t;
#define STRUNCATE 80
#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<size_t>(-1))
#endif

WINPLAT_API size_t wcslen(const WCHAR* text);
WINPLAT_API size_t wcsnlen(const WCHAR* text, size_t max);
WINPLAT_API int wcscmp(const WCHAR* a, const WCHAR* b);
WINPLAT_API int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
WINPLAT_API int _wcsicmp(const WCHAR* a, const WCHAR* b);
WINPLAT_API int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
WINPLAT_API const WCHAR* wcschr(const WCHAR* text, WCHAR c);
WINPLAT_API const WCHAR* wcsrchr(const WCHAR* text, WCHAR c);
WINPLAT_API const WCHAR* wcsstr(const WCHAR* text, const WCHAR* part);
inline WCHAR* wcschr(WCHAR* text, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(text), c)); }
inline WCHAR* wcsrchr(WCHAR* text, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(text), c)); }
inline WCHAR* wcsstr(WCHAR* text, const WCHAR* part) { return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(text), part)); }

WINPLAT_API errno_t wcscpy_s(WCHAR* dest, size_t size, const WCHAR* src);
WINPLAT_API errno_t wcsncpy_s(WCHAR* dest, size_t size, const WCHAR* src, size_t count);
WINPLAT_API errno_t wcscat_s(WCHAR* dest, size_t size, const WCHAR* src);
template <size_t N>
errno_t wcscpy_s(WCHAR (&dest)[N], const WCHAR* src) { return wcscpy_s(dest, N, src); }
template <size_t N>
errno_t wcsncpy_s(WCHAR (&dest)[N], const WCHAR* src, size_t count) { return wcsncpy_s(dest, N, src, count); }
template <size_t N>
errno_t wcscat_s(WCHAR (&dest)[N], const WCHAR* src) { return wcscat_s(dest, N, src); }

WINPLAT_API int _wtoi(const WCHAR* text);
WINPLAT_API long _wtol(const WCHAR* text);
WINPLAT_API double _wtof(const WCHAR* text);
WINPLAT_API errno_t _itow_s(int value, WCHAR* dest, size_t size, int radix);

// Formatting with the CRT's rules for wide functions (%s is wide). swprintf_s gives -1 and an
// empty string when the text does not fit; _snwprintf_s with _TRUNCATE stores what fits and
// gives -1 when it truncated.
WINPLAT_API int swprintf_s(WCHAR* dest, size_t size, const WCHAR* format, ...);
WINPLAT_API int vswprintf_s(WCHAR* dest, size_t size, const WCHAR* format, va_list args);
WINPLAT_API int _snwprintf_s(WCHAR* dest, size_t size, size_t count, const WCHAR* format, ...);
template <size_t N>
int swprintf_s(WCHAR (&dest)[N], const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(dest, N, format, args);
  va_end(args);
  return n;
}
