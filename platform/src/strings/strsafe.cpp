/*
 * Implements the StringCch and StringCb functions, which take the buffer's size and report
 * truncation in the HRESULT. Arguments are checked first, then copying, appending and formatting
 * all end in one store step that cuts the text to fit and terminates it. The StringCb forms
 * convert byte counts to characters and use the same helpers.
 */
#include <strsafe.h>

#include "strings/format.h"

#include <cstring>
#include <string>

namespace {

// Returns max when no terminator is found within it, which callers use to detect unterminated
// text.
template <class Ch>
size_t BoundedLength(const Ch* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

bool BadCount(size_t cch) { return cch == 0 || cch > STRSAFE_MAX_CCH; }

// Writes text[0..count) at dest, truncated to room - 1 characters, and terminates.
template <class Ch>
HRESULT CchStore(Ch* dest, size_t room, const Ch* text, size_t count) {
  // Needs room of at least 1, which callers ensure through BadCount. The comparison is strict
  // because the terminator takes one place: 3 characters fit in 4, 4 do not.
  bool fits = count < room;
  size_t n = fits ? count : room - 1;
  // memmove allows the source to overlap dest.
  if (n) std::memmove(dest, text, n * sizeof(Ch));
  dest[n] = 0;
  return fits ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}

template <class Ch>
HRESULT CchCopyN(Ch* dest, size_t cchDest, const Ch* src, size_t max) {
  if (!dest || BadCount(cchDest)) return STRSAFE_E_INVALID_PARAMETER;
  if (!src) {
    dest[0] = 0;
    return S_OK;
  }
  // Reading stops at cchDest characters, enough to know that the text does not fit. For "hello"
  // into 4, the count is 4, so "hel" is stored and the insufficient-buffer error returned.
  return CchStore(dest, cchDest, src, BoundedLength(src, max < cchDest ? max : cchDest));
}

template <class Ch>
HRESULT CatN(Ch* dest, size_t cchDest, const Ch* src, size_t max) {
  if (!dest || BadCount(cchDest)) return STRSAFE_E_INVALID_PARAMETER;
  size_t used = BoundedLength(dest, cchDest);
  // No terminator within the buffer means there is no end to append at, so dest is left as it is.
  // Past this check at least one place remains.
  if (used == cchDest) return STRSAFE_E_INVALID_PARAMETER;
  // Appending "cdef" to "ab" in a buffer of 5 leaves room for 3, so the result is "abcd" with the
  // insufficient-buffer error.
  return CchCopyN(dest + used, cchDest - used, src, max);
}

template <class Ch>
HRESULT CchLength(const Ch* text, size_t cchMax, size_t* length) {
  if (!text || cchMax > STRSAFE_MAX_CCH) {
    if (length) *length = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  size_t n = BoundedLength(text, cchMax);
  // The terminator must lie within cchMax: "abc" fails with 3 and gives length 3 with 4. A cchMax
  // of 0 fails here too.
  if (n == cchMax) {
    if (length) *length = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  if (length) *length = n;
  return S_OK;
}

template <class Ch>
HRESULT Print(Ch* dest, size_t cchDest, const Ch* format, va_list args) {
  if (!dest || BadCount(cchDest)) return STRSAFE_E_INVALID_PARAMETER;
  if (!format) {
    dest[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  // Formatting finishes before dest is written, so a string argument may point into dest.
  std::basic_string<Ch> text;
  winplat::FormatWindows(text, format, args);
  return CchStore(dest, cchDest, text.data(), text.size());
}

}  // namespace

HRESULT StringCchCopyW(LPWSTR dest, size_t cchDest, LPCWSTR src) {
  return CchCopyN(dest, cchDest, src, STRSAFE_MAX_CCH);
}
HRESULT StringCchCopyA(LPSTR dest, size_t cchDest, LPCSTR src) {
  return CchCopyN(dest, cchDest, src, STRSAFE_MAX_CCH);
}
HRESULT StringCchCopyNW(LPWSTR dest, size_t cchDest, LPCWSTR src, size_t cchToCopy) {
  return CchCopyN(dest, cchDest, src, cchToCopy);
}
HRESULT StringCchCopyNA(LPSTR dest, size_t cchDest, LPCSTR src, size_t cchToCopy) {
  return CchCopyN(dest, cchDest, src, cchToCopy);
}
HRESULT StringCchCatW(LPWSTR dest, size_t cchDest, LPCWSTR src) { return CatN(dest, cchDest, src, STRSAFE_MAX_CCH); }
HRESULT StringCchCatA(LPSTR dest, size_t cchDest, LPCSTR src) { return CatN(dest, cchDest, src, STRSAFE_MAX_CCH); }
HRESULT StringCchCatNW(LPWSTR dest, size_t cchDest, LPCWSTR src, size_t cchToAppend) { return CatN(dest, cchDest, src, cchToAppend); }
HRESULT StringCchLengthW(LPCWSTR text, size_t cchMax, size_t* length) {
  return CchLength(text, cchMax, length);
}
HRESULT StringCchLengthA(LPCSTR text, size_t cchMax, size_t* length) {
  return CchLength(text, cchMax, length);
}
HRESULT StringCchVPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, va_list args) { return Print(dest, cchDest, format, args); }
HRESULT StringCchVPrintfA(LPSTR dest, size_t cchDest, LPCSTR format, va_list args) { return Print(dest, cchDest, format, args); }

HRESULT StringCchPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  HRESULT hr = Print(dest, cchDest, format, args);
  va_end(args);
  return hr;
}

HRESULT StringCchPrintfA(LPSTR dest, size_t cchDest, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  HRESULT hr = Print(dest, cchDest, format, args);
  va_end(args);
  return hr;
}

// Division drops an odd trailing byte: 7 bytes give 3 characters. A size of 1 becomes 0 and is
// rejected as a bad count.
HRESULT StringCbCopyW(LPWSTR dest, size_t cbDest, LPCWSTR src) { return StringCchCopyW(dest, cbDest / sizeof(WCHAR), src); }
HRESULT StringCbCatW(LPWSTR dest, size_t cbDest, LPCWSTR src) { return StringCchCatW(dest, cbDest / sizeof(WCHAR), src); }

HRESULT StringCbPrintfW(LPWSTR dest, size_t cbDest, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  HRESULT hr = Print(dest, cbDest / sizeof(WCHAR), format, args);
  va_end(args);
  return hr;
}

HRESULT StringCbLengthW(LPCWSTR text, size_t cbMax, size_t* lengthBytes) {
  // A local count lets lengthBytes be null; on failure it is 0, so 0 bytes are reported.
  size_t n = 0;
  HRESULT hr = CchLength(text, cbMax / sizeof(WCHAR), &n);
  if (lengthBytes) *lengthBytes = n * sizeof(WCHAR);
  return hr;
}
