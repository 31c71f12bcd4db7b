// The ribbon numbering shared by the private settings, the printer's identity block, the
// format library's records and the ribbon lists, and its ribbon masks. What each ribbon is and
// what the driver decides by it: ribbon_table.h.
#pragma once

#include <windows.h>

// Codes 0..28; bit n of a ribbon mask stands for code n.
enum class RibbonType : SHORT {
  YMCK = 0,
  YMCKK = 1,
  YMCK_Half = 2,
  YMCKK_Half = 3,
  YMCKO = 4,
  YMCKH = 5,
  YMCFK = 6,
  YMCKI = 7,
  YMCKIKI = 8,
  YMCKU = 9,
  K_Only = 10,
  YMCKT = 11,
  YMCKOK = 12,
  YMCKO_HALF = 13,
  YMCKO_Thick = 14,
  YMCPgKO = 15,
  YMCKOKO = 16,
  YMCPsKO = 17,
  YMCUKO = 18,
  YMCKOO = 19,
  YMCKO300 = 20,
  YMCKO300E = 21,
  YMCKO500 = 22,
  YMCKO350 = 23,
  YMCS = 24,
  YMCSK = 25,
  YMCKS = 26,
  White = 27,
  YMCKSI = 28,
};

inline constexpr int kRibbonTypeCount = 29;

constexpr bool IsRibbonTypeCode(int code) {
  return code >= 0 && code < kRibbonTypeCount;
}

// The mask bit of a code; 0 for a code outside 0..28, so such a code is in no mask.
constexpr UINT64 RibbonCodeToMask(int code) {
  return IsRibbonTypeCode(code) ? UINT64{1} << code : 0;
}
constexpr UINT64 RibbonCodeToMask(RibbonType type) {
  return RibbonCodeToMask(static_cast<int>(type));
}

constexpr bool RibbonMaskHas(UINT64 mask, int code) {
  return (mask & RibbonCodeToMask(code)) != 0;
}
