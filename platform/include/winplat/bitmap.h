// Device-independent bitmap records: the info header and the colour-table entry.
#pragma once

#include <cstddef>

#include <winplat/types.h>

#define BI_RGB 0L

#pragma pack(push, 1)

typedef struct tagRGBQUAD {
  BYTE rgbBlue;      // 0
  BYTE rgbGreen;     // 1
  BYTE rgbRed;       // 2
  BYTE rgbReserved;  // 3
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;          // 0: 40
  LONG biWidth;          // 4
  LONG biHeight;         // 8: positive for rows stored bottom row first
  WORD biPlanes;         // 12: 1
  WORD biBitCount;       // 14
  DWORD biCompression;   // 16: BI_RGB for plain rows
  DWORD biSizeImage;     // 20: bytes of the pixel rows
  LONG biXPelsPerMeter;  // 24
  LONG biYPelsPerMeter;  // 28
  DWORD biClrUsed;       // 32: colour-table entries, 0 for the full table of the depth
  DWORD biClrImportant;  // 36
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

#pragma pack(pop)

static_assert(offsetof(RGBQUAD, rgbBlue) == 0 && offsetof(RGBQUAD, rgbGreen) == 1 &&
              offsetof(RGBQUAD, rgbRed) == 2 && offsetof(RGBQUAD, rgbReserved) == 3);
static_assert(sizeof(RGBQUAD) == 4);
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
