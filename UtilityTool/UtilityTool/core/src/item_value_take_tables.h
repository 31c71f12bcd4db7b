// The take-back tables of the typed numbers, by the row's name text id.
#pragma once

#include <cstdint>

// A whole number with its accepted range, stored as its low bytes (and again at a mirror).
struct TakeNumber {
  int32_t id;
  uint16_t group;
  uint8_t offset;
  uint8_t width;
  int32_t low;
  int32_t high;
  uint16_t mirrorGroup;  // 0: none
  uint8_t mirrorOffset;
};

// A signed 16-bit count of hundredths of a millimetre in group 0x4D02.
struct TakeMillimetres {
  int32_t id;
  uint8_t offset;
  double low;
  double high;
};

const TakeNumber* FindTakeNumber(int64_t id);
// Whether a number read lies in the item's accepted input (the two power-down times take 0 or
// 5 and above).
bool AcceptsNumber(const TakeNumber& item, int32_t value);
const TakeMillimetres* FindTakeMillimetres(int64_t id);
