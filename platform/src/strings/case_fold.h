// Simple case mapping of ASCII and Latin-1 letters, and the sign a comparison answers with.
// Internal to winplat.
#pragma once

namespace winplat {

constexpr char16_t FoldUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  return c;
}

constexpr char16_t FoldLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c == 0x178) return 0xFF;
  return c;
}

// -1, 0 or 1 as the difference of the first units that differ is negative, none or positive.
constexpr int CompareSign(int difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

}  // namespace winplat
