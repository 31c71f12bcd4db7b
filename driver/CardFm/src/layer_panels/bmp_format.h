// The two headers at the start of a Windows bitmap file, little-endian and unaligned.
#pragma once

#include <windows.h>

#include <cstddef>

#pragma pack(push, 1)

struct BmpFileHeader {
  WORD Type;         // 0  "BM"
  DWORD FileSize;    // 2  not trusted: the reader uses the size it read
  WORD Reserved6;    // 6
  WORD Reserved8;    // 8
  DWORD PixelStart;  // 10 offset of the first pixel row from the start of the file
};
static_assert(offsetof(BmpFileHeader, Type) == 0);
static_assert(offsetof(BmpFileHeader, FileSize) == 2);
static_assert(offsetof(BmpFileHeader, Reserved6) == 6);
static_assert(offsetof(BmpFileHeader, Reserved8) == 8);
static_assert(offsetof(BmpFileHeader, PixelStart) == 10);
static_assert(sizeof(BmpFileHeader) == 14);

// The information header; later versions of it begin with these 40 bytes and are longer.
struct BmpInfoHeader {
  DWORD HeaderSize;       // 0  40, or a later version's length
  LONG Width;             // 4
  LONG Height;            // 8  positive: the bottom row comes first
  WORD Planes;            // 12
  WORD BitCount;          // 14 1, 4, 8, 16, 24 or 32
  DWORD Compression;      // 16 0: uncompressed
  DWORD ImageSize;        // 20
  LONG XPixelsPerM;       // 24
  LONG YPixelsPerM;       // 28
  DWORD ColorsUsed;       // 32 palette entries; 0: all that the bit count allows
  DWORD ColorsImportant;  // 36
};
static_assert(offsetof(BmpInfoHeader, HeaderSize) == 0);
static_assert(offsetof(BmpInfoHeader, Width) == 4);
static_assert(offsetof(BmpInfoHeader, Height) == 8);
static_assert(offsetof(BmpInfoHeader, Planes) == 12);
static_assert(offsetof(BmpInfoHeader, BitCount) == 14);
static_assert(offsetof(BmpInfoHeader, Compression) == 16);
static_assert(offsetof(BmpInfoHeader, ImageSize) == 20);
static_assert(offsetof(BmpInfoHeader, XPixelsPerM) == 24);
static_assert(offsetof(BmpInfoHeader, YPixelsPerM) == 28);
static_assert(offsetof(BmpInfoHeader, ColorsUsed) == 32);
static_assert(offsetof(BmpInfoHeader, ColorsImportant) == 36);
static_assert(sizeof(BmpInfoHeader) == 40);

#pragma pack(pop)

inline constexpr WORD kBmpSignature = 0x4D42;  // "BM"
inline constexpr DWORD kBmpUncompressed = 0;
inline constexpr size_t kBmpPaletteEntryBytes = 4;  // blue, green, red, unused
