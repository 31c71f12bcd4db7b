/*
 * Reads a number from text much as the C library's strtoul does with base 0: leading blanks, one
 * sign, an optional 0 or 0x prefix, then digits up to the first character that is not one in that
 * base. A field without digits gives 0.
 */
#include "status_message.h"

#include <cstdint>
#include <wide_string.h>

namespace {

bool IsSpace(WCHAR c) {
  return c == TEXT(' ') || (c >= TEXT('\t') && c <= TEXT('\r'));
}

int DigitValue(WCHAR c) {
  if (c >= TEXT('0') && c <= TEXT('9')) return c - TEXT('0');
  if (c >= TEXT('a') && c <= TEXT('z')) return c - TEXT('a') + 10;
  if (c >= TEXT('A') && c <= TEXT('Z')) return c - TEXT('A') + 10;
  return 99;
}

}  // namespace

DWORD StatusNumber(WideStringView field) {
  size_t at = 0;
  while (at < field.size() && IsSpace(field[at])) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == TEXT('+') || field[at] == TEXT('-')))
    negative = field[at++] == TEXT('-');
  int base = 10;
  if (at < field.size() && field[at] == TEXT('0')) {
    base = 8;
    if (at + 1 < field.size() && (field[at + 1] == TEXT('x') || field[at + 1] == TEXT('X'))) {
      base = 16;
      at += 2;
    }
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; at < field.size(); ++at) {
    int digit = DigitValue(field[at]);
    if (digit >= base) break;
    value = value * base + digit;
    // Clamping at each digit keeps the product within 64 bits; the flag makes an overflow win over
    // a minus sign.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;
    }
  }
  if (overflow) return 0xFFFFFFFFu;
  uint32_t result = static_cast<uint32_t>(value);
  // Negation wraps modulo 2^32, so "-1" gives 0xFFFFFFFF.
  return negative ? 0u - result : result;
}
