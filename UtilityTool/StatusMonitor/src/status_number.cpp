#include "status_message.h"

#include <cstdint>

namespace {

bool IsSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

}  // namespace

DWORD StatusNumber(std::u16string_view field) {
  size_t at = 0;
  while (at < field.size() && IsSpace(field[at])) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == u'+' || field[at] == u'-')) negative = field[at++] == u'-';
  int base = 10;
  if (at < field.size() && field[at] == u'0') {
    base = 8;
    if (at + 1 < field.size() && (field[at + 1] == u'x' || field[at + 1] == u'X')) {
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
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;
    }
  }
  if (overflow) return 0xFFFFFFFFu;
  uint32_t result = static_cast<uint32_t>(value);
  return negative ? 0u - result : result;
}
