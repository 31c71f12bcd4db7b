// Bounded string copies, concatenation and formatting. Every function terminates the
// destination when it has room for one character; truncation gives
// STRSAFE_E_INSUFFICIENT_BUFFER with the truncated text in place.
#pragma once

#include <windows.h>

#define STRSAFE_MAX_CCH 2147483647

WINPLAT_API HRESULT StringCchCopyW(LPWSTR dest, size_t cchDest, LPCWSTR src);
WINPLAT_API HRESULT StringCchCopyA(LPSTR dest, size_t cchDest, LPCSTR src);
WINPLAT_API HRESULT StringCchCopyNW(LPWSTR dest, size_t cchDest, LPCWSTR src, size_t cchToCopy);
WINPLAT_API HRESULT StringCchCopyNA(LPSTR dest, size_t cchDest, LPCSTR src, size_t cchToCopy);
WINPLAT_API HRESULT StringCchCatW(LPWSTR dest, size_t cchDest, LPCWSTR src);
WINPLAT_API HRESULT StringCchCatA(LPSTR dest, size_t cchDest, LPCSTR src);
WINPLAT_API HRESULT StringCchCatNW(LPWSTR dest, size_t cchDest, LPCWSTR src, size_t cchToAppend);
// S_OK with the length when the text is shorter than cchMax, else STRSAFE_E_INVALID_PARAMETER.
WINPLAT_API HRESULT StringCchLengthW(LPCWSTR text, size_t cchMax, size_t* length);
WINPLAT_API HRESULT StringCchLengthA(LPCSTR text, size_t cchMax, size_t* length);
WINPLAT_API HRESULT StringCchPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, ...);
WINPLAT_API HRESULT StringCchPrintfA(LPSTR dest, size_t cchDest, LPCSTR format, ...);
WINPLAT_API HRESULT StringCchVPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, va_list args);
WINPLAT_API HRESULT StringCchVPrintfA(LPSTR dest, size_t cchDest, LPCSTR format, va_list args);

// The byte-counted forms: cbDest bytes of room.
WINPLAT_API HRESULT StringCbCopyW(LPWSTR dest, size_t cbDest, LPCWSTR src);
WINPLAT_API HRESULT StringCbCatW(LPWSTR dest, size_t cbDest, LPCWSTR src);
WINPLAT_API HRESULT StringCbPrintfW(LPWSTR dest, size_t cbDest, LPCWSTR format, ...);
WINPLAT_API HRESULT StringCbLengthW(LPCWSTR text, size_t cbMax, size_t* lengthBytes);

// The calls' UNICODE names, as Windows' headers define them.
#define StringCbCat StringCbCatW
#define StringCbCopy StringCbCopyW
#define StringCbLength StringCbLengthW
#define StringCbPrintf StringCbPrintfW
#define StringCchCat StringCchCatW
#define StringCchCatN StringCchCatNW
#define StringCchCopy StringCchCopyW
#define StringCchCopyN StringCchCopyNW
#define StringCchLength StringCchLengthW
#define StringCchPrintf StringCchPrintfW
#define StringCchVPrintf StringCchVPrintfW
