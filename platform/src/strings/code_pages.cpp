/*
 * Converts text between UTF-16 and a code page for MultiByteToWideChar and WideCharToMultiByte.
 * Both resolve the page number, reject bad arguments, build the whole result in a string and pass
 * it to a shared copy-out step. UTF-8 goes through winplat's converters, with separate checks for
 * malformed input, while the single-byte pages go unit by unit through a decode and encode pair
 * that share one table. Failures return 0 and set the last error.
 */
#include <winplat/errors.h>
#include <winplat/strings.h>

#include "core/text.h"

#include <cstring>
#include <string>

namespace {

// Windows-1252's 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

enum class Page { kUtf8, kCp1252, kLatin1, kAscii, kUnknown };

// The system default pages all resolve to UTF-8, which must stay in step with what GetACP and
// GetOEMCP report.
Page Resolve(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case CP_UTF8:
      return Page::kUtf8;
    case 1252:
      return Page::kCp1252;
    case 28591:
      return Page::kLatin1;
    case 20127:
      return Page::kAscii;
    default:
      return Page::kUnknown;
  }
}

// Decodes one byte of a single-byte page; false when the byte has no character.
bool DecodeSingle(Page page, unsigned char b, char16_t& out) {
  if (b < 0x80) return out = b, true;
  switch (page) {
    case Page::kCp1252:
      // Byte 0x93 reads entry 0x13 and gives U+201C; byte 0x81 reads a 0 and fails. From 0xA0 up,
      // the byte equals its Unicode value.
      if (b < 0xA0) return (out = kCp1252High[b - 0x80]) != 0;
      return out = b, true;
    case Page::kLatin1:
      return out = b, true;
    case Page::kAscii:
    case Page::kUtf8:
    case Page::kUnknown:
      return false;
  }
  return false;
}

bool EncodeSingle(Page page, char16_t c, unsigned char& out) {
  if (c < 0x80) return out = static_cast<unsigned char>(c), true;
  switch (page) {
    case Page::kCp1252:
      if (c >= 0xA0 && c <= 0xFF) return out = static_cast<unsigned char>(c), true;
      // Reverse lookup: U+20AC matches entry 0 and becomes 0x80. The 0 entries cannot match,
      // because c is at least 0x80 here.
      for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return out = static_cast<unsigned char>(0x80 + i), true;
      return false;
    case Page::kLatin1:
      if (c <= 0xFF) return out = static_cast<unsigned char>(c), true;
      return false;
    case Page::kAscii:
    case Page::kUtf8:
    case Page::kUnknown:
      return false;
  }
  return false;
}

// Text counts as malformed when converting it to UTF-16 and back does not reproduce the same
// bytes.
bool HasInvalidUtf8(std::string_view text) {
  std::u16string wide = winplat::ToUtf16(text);
  std::string back = winplat::ToUtf8(wide);
  return back != text;
}

bool HasUnpairedSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A high surrogate followed by a low one is a pair, and both are skipped: D83D DE00 passes,
    // while DE00 alone is reported.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Copies the result out as Windows does: a zero-sized buffer asks for the length.
template <class Ch>
int Deliver(const std::basic_string<Ch>& result, Ch* out, int outCount) {
  // The length includes a terminator only if the caller's count took one in; none is added here. A
  // buffer that is too small gets nothing, not a truncated copy.
  if (outCount == 0) return static_cast<int>(result.size());
  if (static_cast<size_t>(outCount) < result.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, result.data(), result.size() * sizeof(Ch));
  return static_cast<int>(result.size());
}

}  // namespace

UINT GetACP() { return CP_UTF8; }
UINT GetOEMCP() { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wide, int wideCount) {
  Page page = Resolve(codePage);
  if (!multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
      (wideCount > 0 && !wide) || page == Page::kUnknown) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A count of -1 takes the text with its terminator.
  size_t n = multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteCount);
  std::string_view text(multiByte, n);
  std::u16string result;
  if (page == Page::kUtf8) {
    if ((flags & MB_ERR_INVALID_CHARS) && HasInvalidUtf8(text)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    result = winplat::ToUtf16(text);
  } else {
    // The unsigned loop variable matters: as a signed char, a byte from 0x80 up would be negative
    // and pass for ASCII.
    for (unsigned char b : text) {
      char16_t c;
      if (!DecodeSingle(page, b, c)) {
        if (flags & MB_ERR_INVALID_CHARS) {
          SetLastError(ERROR_NO_UNICODE_TRANSLATION);
          return 0;
        }
        // Without the strict flag, ASCII drops the high bit, so 0xC1 becomes 0x41, 'A'; the other
        // pages substitute U+FFFD.
        c = page == Page::kAscii ? static_cast<char16_t>(b & 0x7F) : 0xFFFD;
      }
      result += c;
    }
  }
  return Deliver(result, wide, wideCount);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  Page page = Resolve(codePage);
  if (!wide || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
      (multiByteCount > 0 && !multiByte) || page == Page::kUnknown) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // As in the other direction, -1 includes the terminator: u"abc" gives n = 4.
  size_t n = wideCount == -1 ? winplat::Length16(wide) + 1 : static_cast<size_t>(wideCount);
  std::u16string_view text(wide, n);
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  // Just the first byte of defaultChar counts, and the UTF-8 branch does not use it.
  const char fallback = defaultChar && *defaultChar ? *defaultChar : '?';
  std::string result;
  if (page == Page::kUtf8) {
    if (HasUnpairedSurrogate(text)) {
      if (flags & WC_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      if (usedDefaultChar) *usedDefaultChar = TRUE;
    }
    result = winplat::ToUtf8(text);
  } else {
    // Works per UTF-16 unit, so a surrogate pair yields two fallback bytes.
    for (char16_t c : text) {
      unsigned char b;
      if (!EncodeSingle(page, c, b)) {
        b = static_cast<unsigned char>(fallback);
        if (usedDefaultChar) *usedDefaultChar = TRUE;
      }
      result += static_cast<char>(b);
    }
  }
  return Deliver(result, multiByte, multiByteCount);
}
