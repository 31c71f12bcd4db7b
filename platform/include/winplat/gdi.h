// GDI palettes.
#pragma once

#include <winplat/bitmap.h>
#include <winplat/types.h>

#include <cstddef>

#pragma pack(push, 1)

typedef struct tagPALETTEENTRY {
  BYTE peRed;    // 0
  BYTE peGreen;  // 1
  BYTE peBlue;   // 2
  BYTE peFlags;  // 3
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;
static_assert(offsetof(PALETTEENTRY, peRed) == 0);
static_assert(offsetof(PALETTEENTRY, peGreen) == 1);
static_assert(offsetof(PALETTEENTRY, peBlue) == 2);
static_assert(offsetof(PALETTEENTRY, peFlags) == 3);
static_assert(sizeof(PALETTEENTRY) == 4);

#pragma pack(pop)

// Copies up to count entries from index start on and returns how many it copied: 0 for an
// unknown palette, a start past its entries, or a palette without entries (a palette of
// direct colours such as PAL_BGR). A null entries pointer gives the palette's entry count.
WINPLAT_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                   LPPALETTEENTRY entries);
