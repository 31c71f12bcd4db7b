// Hands a string to a caller's buffer the way most Win32 calls do. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <algorithm>
#include <string_view>

namespace winplat {

// Copies `text` and a NUL when it fits in `size` characters and returns its length; otherwise
// leaves the buffer alone and returns the size needed, NUL included.
template <class Char>
DWORD CopyOut(std::basic_string_view<Char> text, Char* buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = Char();
  return static_cast<DWORD>(text.size());
}

// Copies as much of `text` as fits with a NUL (a narrow text is cut on a character boundary)
// and returns the number of characters copied.
template <class Char>
DWORD CopyTruncated(std::basic_string_view<Char> text, Char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1);
  if constexpr (sizeof(Char) == 1)
    if (n < text.size())
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::copy(text.begin(), text.begin() + n, buffer);
  buffer[n] = Char();
  return static_cast<DWORD>(n);
}

}  // namespace winplat
