// The header of a raw plane file: nine big-endian u32 fields, then the data.
#pragma once

#include <windows.h>

#include <cstddef>

#pragma pack(push, 1)

struct PlaneFileHeader {
  BYTE HeaderLength[4];     // 0  36
  BYTE TotalLength[4];      // 4  36 + data bytes; 0 until the writer is closed
  BYTE One[4];              // 8  1
  BYTE FirstDimension[4];   // 12
  BYTE SecondDimension[4];  // 16
  BYTE Kind[4];             // 20 "GRAY"
  BYTE One24[4];            // 24 1
  BYTE Components[4];       // 28
  BYTE Four[4];             // 32 4
};
static_assert(offsetof(PlaneFileHeader, HeaderLength) == 0);
static_assert(offsetof(PlaneFileHeader, TotalLength) == 4);
static_assert(offsetof(PlaneFileHeader, One) == 8);
static_assert(offsetof(PlaneFileHeader, FirstDimension) == 12);
static_assert(offsetof(PlaneFileHeader, SecondDimension) == 16);
static_assert(offsetof(PlaneFileHeader, Kind) == 20);
static_assert(offsetof(PlaneFileHeader, One24) == 24);
static_assert(offsetof(PlaneFileHeader, Components) == 28);
static_assert(offsetof(PlaneFileHeader, Four) == 32);
static_assert(sizeof(PlaneFileHeader) == 36);

#pragma pack(pop)

inline void PutU32Be(BYTE* out, DWORD value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(value >> (24 - 8 * i));
}
