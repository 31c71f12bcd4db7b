// The ribbon numbering shared by the private settings, the printer's identity block, the
// format library's records and the ribbon lists, with its display names and ribbon masks.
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

struct RibbonTypeEntry {
  RibbonType type;
  const WCHAR* name;
};

// Display names in code order: RibbonTypeTable[code].
inline constexpr RibbonTypeEntry RibbonTypeTable[kRibbonTypeCount] = {
    {.type = RibbonType::YMCK, .name = TEXT("YMCK")},
    {.type = RibbonType::YMCKK, .name = TEXT("YMCKK")},
    {.type = RibbonType::YMCK_Half, .name = TEXT("YMCK-Half")},
    {.type = RibbonType::YMCKK_Half, .name = TEXT("YMCKK-Half")},
    {.type = RibbonType::YMCKO, .name = TEXT("YMCKO")},
    {.type = RibbonType::YMCKH, .name = TEXT("YMCKH")},
    {.type = RibbonType::YMCFK, .name = TEXT("YMCFK")},
    {.type = RibbonType::YMCKI, .name = TEXT("YMCKI")},
    {.type = RibbonType::YMCKIKI, .name = TEXT("YMCKIKI")},
    {.type = RibbonType::YMCKU, .name = TEXT("YMCKU")},
    {.type = RibbonType::K_Only, .name = TEXT("K-Only")},
    {.type = RibbonType::YMCKT, .name = TEXT("YMCKT")},
    {.type = RibbonType::YMCKOK, .name = TEXT("YMCKOK")},
    {.type = RibbonType::YMCKO_HALF, .name = TEXT("YMCKO-HALF")},
    {.type = RibbonType::YMCKO_Thick, .name = TEXT("YMCKO-Thick")},
    {.type = RibbonType::YMCPgKO, .name = TEXT("YMCPgKO")},
    {.type = RibbonType::YMCKOKO, .name = TEXT("YMCKOKO")},
    {.type = RibbonType::YMCPsKO, .name = TEXT("YMCPsKO")},
    {.type = RibbonType::YMCUKO, .name = TEXT("YMCUKO")},
    {.type = RibbonType::YMCKOO, .name = TEXT("YMCKOO")},
    {.type = RibbonType::YMCKO300, .name = TEXT("YMCKO300")},
    {.type = RibbonType::YMCKO300E, .name = TEXT("YMCKO300E")},
    {.type = RibbonType::YMCKO500, .name = TEXT("YMCKO500")},
    {.type = RibbonType::YMCKO350, .name = TEXT("YMCKO350")},
    {.type = RibbonType::YMCS, .name = TEXT("YMCS")},
    {.type = RibbonType::YMCSK, .name = TEXT("YMCSK")},
    {.type = RibbonType::YMCKS, .name = TEXT("YMCKS")},
    {.type = RibbonType::White, .name = TEXT("White")},
    {.type = RibbonType::YMCKSI, .name = TEXT("YMCKSI")},
};

static_assert([] {
  for (int code = 0; code < kRibbonTypeCount; ++code)
    if (static_cast<int>(RibbonTypeTable[code].type) != code) return false;
  return true;
}());

constexpr bool IsRibbonTypeCode(int code) {
  return code >= 0 && code < kRibbonTypeCount;
}

// The display name of a code, or null for a code outside 0..28.
constexpr const WCHAR* RibbonTypeName(int code) {
  return IsRibbonTypeCode(code) ? RibbonTypeTable[code].name : nullptr;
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

// The ribbons a printer accepts until it reports its own mask.
inline constexpr UINT64 kDefaultRibbonMask =
    RibbonCodeToMask(RibbonType::YMCK) | RibbonCodeToMask(RibbonType::YMCKK) |
    RibbonCodeToMask(RibbonType::YMCK_Half) | RibbonCodeToMask(RibbonType::YMCKH) |
    RibbonCodeToMask(RibbonType::YMCFK) | RibbonCodeToMask(RibbonType::YMCKI) |
    RibbonCodeToMask(RibbonType::K_Only) | RibbonCodeToMask(RibbonType::YMCS) |
    RibbonCodeToMask(RibbonType::YMCSK) | RibbonCodeToMask(RibbonType::YMCKS) |
    RibbonCodeToMask(RibbonType::YMCKSI);
static_assert(kDefaultRibbonMask == 0x170004E7);

// The ribbons that carry a special panel.
inline constexpr UINT64 kDefaultSpecialPanelRibbonMask =
    RibbonCodeToMask(RibbonType::YMCKH) | RibbonCodeToMask(RibbonType::YMCFK) |
    RibbonCodeToMask(RibbonType::YMCKI) | RibbonCodeToMask(RibbonType::YMCS) |
    RibbonCodeToMask(RibbonType::YMCSK) | RibbonCodeToMask(RibbonType::YMCKS) |
    RibbonCodeToMask(RibbonType::YMCKSI);
static_assert(kDefaultSpecialPanelRibbonMask == 0x170000E0);
