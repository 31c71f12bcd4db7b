/*
 * Implements the lstr, CharUpper/CharLower and wsprintf families on templates shared by the narrow
 * and wide forms. Copying and measuring accept null strings, comparison folds case first, and
 * formatting builds a full string before storing it in the caller's buffer.
 */
#include <winplat/strings.h>

#include "core/text.h"
#include "strings/case_fold.h"
#include "strings/format.h"

#include <cstring>
#include <string>

namespace {

using winplat::FoldUpper;

template <class Ch>
int LstrLength(const Ch* text) {
  int n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

template <class Ch>
Ch* LstrCopy(Ch* dest, const Ch* src, int max) {
  // With no room even for a terminator, dest is left untouched. Otherwise it always ends
  // terminated: max 4 with "abcdef" stores "abc", and a null src stores an empty string.
  if (!dest || max <= 0) return dest;
  int i = 0;
  if (src)
    for (; i < max - 1 && src[i]; ++i) dest[i] = src[i];
  dest[i] = 0;
  return dest;
}

using winplat::CompareSign;

char16_t Unit(char16_t c) { return c; }
// Zero-extends the byte, so characters from 0x80 up compare above ASCII even where char is signed.
char16_t Unit(char c) { return static_cast<unsigned char>(c); }

template <class Ch>
int CompareIgnoringCase(const Ch* a, const Ch* b) {
  // Two nulls are equal, and a null sorts before any string.
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  for (;; ++a, ++b) {
    char16_t x = FoldUpper(Unit(*a)), y = FoldUpper(Unit(*b));
    if (x != y || !x) return CompareSign(static_cast<int>(x) - static_cast<int>(y));
  }
}

template <class Ch>
int CompareAsLocale(const Ch* a, const Ch* b) {
  // Case matters only as a tie-break. Past this line the strings match unit for unit when folded,
  // so they have equal length and testing *a alone ends the loop.
  if (int r = CompareIgnoringCase(a, b); r != 0 || !a || !b) return r;
  for (; *a; ++a, ++b) {
    if (*a == *b) continue;
    // Same letter in another case: lower case sorts first.
    return Unit(*a) > Unit(*b) ? -1 : 1;
  }
  return 0;
}

template <class Ch>
int StoreFormatted(Ch* out, const std::basic_string<Ch>& text) {
  // The caller passes no size, so out must have room for the whole result, at most 1024 characters
  // with the terminator. Longer text is cut to 1023.
  constexpr size_t kMax = 1024;
  size_t n = text.size() < kMax ? text.size() : kMax - 1;
  std::memcpy(out, text.data(), n * sizeof(Ch));
  out[n] = 0;
  return static_cast<int>(n);
}

}  // namespace

int lstrlenW(LPCWSTR text) { return LstrLength(text); }
int lstrlenA(LPCSTR text) { return LstrLength(text); }
// Passing the source's length plus one makes the bounded copy take all of it; dest must be large
// enough.
LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src) { return LstrCopy(dest, src, LstrLength(src) + 1); }
LPSTR lstrcpyA(LPSTR dest, LPCSTR src) { return LstrCopy(dest, src, LstrLength(src) + 1); }
LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int max) { return LstrCopy(dest, src, max); }
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int max) { return LstrCopy(dest, src, max); }
LPWSTR lstrcatW(LPWSTR dest, LPCWSTR src) {
  // A null src gives a count of 1, which just rewrites the existing terminator.
  if (dest) LstrCopy(dest + LstrLength(dest), src, LstrLength(src) + 1);
  return dest;
}
LPSTR lstrcatA(LPSTR dest, LPCSTR src) {
  if (dest) LstrCopy(dest + LstrLength(dest), src, LstrLength(src) + 1);
  return dest;
}
int lstrcmpW(LPCWSTR a, LPCWSTR b) { return CompareAsLocale(a, b); }
int lstrcmpA(LPCSTR a, LPCSTR b) { return CompareAsLocale(a, b); }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return CompareIgnoringCase(a, b); }
int lstrcmpiA(LPCSTR a, LPCSTR b) { return CompareIgnoringCase(a, b); }

LPWSTR CharUpperW(LPWSTR text) {
  for (WCHAR* p = text; p && *p; ++p) *p = FoldUpper(*p);
  return text;
}

LPWSTR CharLowerW(LPWSTR text) {
  for (WCHAR* p = text; p && *p; ++p) *p = winplat::FoldLower(*p);
  return text;
}

int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args) {
  if (!out) return 0;
  std::u16string text;
  winplat::FormatWindows(text, format, args);
  return StoreFormatted(out, text);
}

int wvsprintfA(LPSTR out, LPCSTR format, va_list args) {
  if (!out) return 0;
  std::string text;
  winplat::FormatWindows(text, format, args);
  return StoreFormatted(out, text);
}

int wsprintfW(LPWSTR out, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfW(out, format, args);
  va_end(args);
  return n;
}

int wsprintfA(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(out, format, args);
  va_end(args);
  return n;
}
