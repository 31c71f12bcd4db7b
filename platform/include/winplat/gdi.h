// GDI: colours, device-independent bitmap headers, palettes.
#pragma once

#include <winplat/types.h>

#include <cstddef>

typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;

// COLORREF is 0x00BBGGRR.
#define RGB(r, g, b)                                                              \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))

#define BI_RGB 0
#define BI_BITFIELDS 3

#pragma pack(push, 1)

typedef struct tagRGBQUAD {
  BYTE rgbBlue;      // 0
  BYTE rgbGreen;     // 1
  BYTE rgbRed;       // 2
  BYTE rgbReserved;  // 3
} RGBQUAD;
static_assert(offsetof(RGBQUAD, rgbBlue) == 0);
static_assert(offsetof(RGBQUAD, rgbGreen) == 1);
static_assert(offsetof(RGBQUAD, rgbRed) == 2);
static_assert(offsetof(RGBQUAD, rgbReserved) == 3);
static_assert(sizeof(RGBQUAD) == 4);

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;          // 0   40
  LONG biWidth;          // 4
  LONG biHeight;         // 8   rows; positive
  WORD biPlanes;         // 12  1
  WORD biBitCount;       // 14
  DWORD biCompression;   // 16  BI_RGB
  DWORD biSizeImage;     // 20  bytes of the bits
  LONG biXPelsPerMeter;  // 24
  LONG biYPelsPerMeter;  // 28
  DWORD biClrUsed;       // 32
  DWORD biClrImportant;  // 36
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;
static_assert(offsetof(BITMAPINFOHEADER, biSize) == 0);
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4);
static_assert(offsetof(BITMAPINFOHEADER, biHeight) == 8);
static_assert(offsetof(BITMAPINFOHEADER, biPlanes) == 12);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);
static_assert(offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 24);
static_assert(offsetof(BITMAPINFOHEADER, biYPelsPerMeter) == 28);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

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
