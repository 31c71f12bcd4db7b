/*
 * Provides the C runtime's wide-string functions for 16-bit WCHAR. The unbounded comparisons call
 * the bounded ones with the largest count, numbers are parsed through a narrow copy, and printing
 * goes through the shared formatter. The _s functions check the destination first, and when the
 * text does not fit they empty it unless the call asked for truncation.
 */
#include <winplat/wide_crt.h>

#include "core/text.h"
#include "strings/case_fold.h"
#include "strings/format.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads a number with the narrow strto* family from an ASCII copy of the text.
template <class T, class Parse>
T ParseNumber(const WCHAR* text, Parse parse) {
  std::string ascii;
  // Stops at the first non-ASCII unit, where no number could continue. Null text gives an empty
  // string, which parses as 0.
  for (const WCHAR* p = text; p && *p && *p < 0x80; ++p) ascii += static_cast<char>(*p);
  return parse(ascii.c_str());
}

}  // namespace

size_t wcslen(const WCHAR* text) { return winplat::Length16(text); }

size_t wcsnlen(const WCHAR* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

// The largest size_t serves as no limit; the comparison still ends at the terminator.
int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, static_cast<size_t>(-1)); }

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i] || !a[i])
      return winplat::CompareSign(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  }
  return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, static_cast<size_t>(-1)); }

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Folds to lower case, unlike lstrcmpi, which folds to upper. The order differs for characters
    // between the two cases: '_' (0x5F) sorts before 'a' here but after 'A' there.
    char16_t x = winplat::FoldLower(a[i]), y = winplat::FoldLower(b[i]);
    if (x != y || !x) return winplat::CompareSign(static_cast<int>(x) - static_cast<int>(y));
  }
  return 0;
}

const WCHAR* wcschr(const WCHAR* text, WCHAR c) {
  for (;; ++text) {
    // Testing for c before the terminator means that searching for 0 returns the end of the
    // string.
    if (*text == c) return text;
    if (!*text) return nullptr;
  }
}

const WCHAR* wcsrchr(const WCHAR* text, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++text) {
    if (*text == c) found = text;
    if (!*text) return found;
  }
}

const WCHAR* wcsstr(const WCHAR* text, const WCHAR* part) {
  size_t n = wcslen(part);
  if (n == 0) return text;
  // wcsncmp stops at a mismatch, including the terminator of text, so a part longer than the
  // remaining text is not read past the end.
  for (; *text; ++text)
    if (wcsncmp(text, part, n) == 0) return text;
  return nullptr;
}

errno_t wcsncpy_s(WCHAR* dest, size_t size, const WCHAR* src, size_t count) {
  if (!dest || size == 0) return EINVAL;
  if (!src) {
    dest[0] = 0;
    return EINVAL;
  }
  // With _TRUNCATE, looking at size units is enough to tell whether the text fits. For "abcdef"
  // and size 4, _TRUNCATE stores "abc" and returns STRUNCATE, count 3 stores "abc" and returns 0,
  // and count 5 empties dest and returns ERANGE.
  size_t n = wcsnlen(src, count == _TRUNCATE ? size : count);
  if (n >= size) {
    if (count == _TRUNCATE) {
      std::memcpy(dest, src, (size - 1) * sizeof(WCHAR));
      dest[size - 1] = 0;
      return STRUNCATE;
    }
    dest[0] = 0;
    return ERANGE;
  }
  std::memcpy(dest, src, n * sizeof(WCHAR));
  dest[n] = 0;
  return 0;
}

errno_t wcscpy_s(WCHAR* dest, size_t size, const WCHAR* src) {
  if (!dest || size == 0) return EINVAL;
  if (!src) {
    dest[0] = 0;
    return EINVAL;
  }
  size_t n = wcsnlen(src, size);
  if (n >= size) {
    dest[0] = 0;
    return ERANGE;
  }
  // n is below size, so the terminator was found and is copied along with the text.
  std::memcpy(dest, src, (n + 1) * sizeof(WCHAR));
  return 0;
}

errno_t wcscat_s(WCHAR* dest, size_t size, const WCHAR* src) {
  if (!dest || size == 0) return EINVAL;
  size_t used = wcsnlen(dest, size);
  if (used == size || !src) {
    dest[0] = 0;
    return EINVAL;
  }
  errno_t e = wcscpy_s(dest + used, size - used, src);
  // The failed copy has only cut dest back to its old text; this empties it entirely.
  if (e) dest[0] = 0;
  return e;
}

int _wtoi(const WCHAR* text) { return static_cast<int>(_wtol(text)); }
long _wtol(const WCHAR* text) {
  return ParseNumber<long>(text, [](const char* s) { return std::strtol(s, nullptr, 10); });
}
double _wtof(const WCHAR* text) {
  return ParseNumber<double>(text, [](const char* s) { return std::strtod(s, nullptr); });
}

errno_t _itow_s(int value, WCHAR* dest, size_t size, int radix) {
  if (!dest || size == 0 || radix < 2 || radix > 36) return EINVAL;
  std::u16string digits;
  // Only radix 10 shows a sign. Others print the bit pattern, so -1 in radix 16 gives "ffffffff".
  bool negative = radix == 10 && value < 0;
  // Unsigned negation handles the lowest int, whose magnitude 2147483648 does not fit in an int.
  unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    unsigned d = magnitude % radix;
    digits.insert(digits.begin(), static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10));
    magnitude /= radix;
  } while (magnitude);
  if (negative) digits.insert(digits.begin(), u'-');
  if (digits.size() >= size) {
    dest[0] = 0;
    return ERANGE;
  }
  std::memcpy(dest, digits.c_str(), (digits.size() + 1) * sizeof(WCHAR));
  return 0;
}

int vswprintf_s(WCHAR* dest, size_t size, const WCHAR* format, va_list args) {
  if (!dest || size == 0 || !format) return -1;
  std::u16string text;
  winplat::FormatWindows(text, format, args);
  // Equality fails as well, because the terminator needs a place.
  if (text.size() >= size) {
    dest[0] = 0;
    return -1;
  }
  std::memcpy(dest, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return static_cast<int>(text.size());
}

int swprintf_s(WCHAR* dest, size_t size, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(dest, size, format, args);
  va_end(args);
  return n;
}

int _snwprintf_s(WCHAR* dest, size_t size, size_t count, const WCHAR* format, ...) {
  if (!dest || size == 0 || !format) return -1;
  va_list args;
  va_start(args, format);
  std::u16string text;
  winplat::FormatWindows(text, format, args);
  va_end(args);
  // Leaves one place for the terminator. With size 4 and "hello", _TRUNCATE stores "hel" and count
  // 2 stores "he", both returning -1, while count 10 empties dest.
  size_t limit = count == _TRUNCATE ? size - 1 : (count < size - 1 ? count : size - 1);
  bool truncated = text.size() > limit;
  if (truncated && count != _TRUNCATE && count >= size) {
    dest[0] = 0;
    return -1;
  }
  size_t n = truncated ? limit : text.size();
  std::memcpy(dest, text.data(), n * sizeof(WCHAR));
  dest[n] = 0;
  return truncated ? -1 : static_cast<int>(n);
}
