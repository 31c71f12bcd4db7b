// BmpReader: reads an uncompressed Windows bitmap of 1, 8 or 24 bits into an 8-bit grey plane,
// centred in the plane (cropped when larger) when both have the same orientation, turned by a
// quarter turn otherwise. Grey values: 24 bits 255 - luma (black is 255); 8 bits the luma of the
// palette entry; 1 bit the luma of the other palette entry (a 1 bit takes entry 0, a 0 bit
// entry 1); 4, 16 and 32 bits give 0 everywhere.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

class BmpReader {
 public:
  // Reads the bitmap file at path into dst, width x height bytes that the caller filled with 0;
  // only the area the image covers is written, with the bitmap's bottom row last. mirror turns a
  // bitmap of the plane's orientation by 180 degrees. 1 when the file was read and placed; 0,
  // with dst unchanged, when path is null, the file cannot be opened or is not a bitmap that
  // passes the checks of Place. The file's bytes stay in the reader for its next call.
  int ReadFile(LPCWSTR path, BYTE* dst, UINT32 width, UINT32 height, int mirror);

  // The same from a whole file in memory. The file is trusted only after its signature, header
  // size, bit count, compression, pixel offset and that width x height fits the bytes after the
  // offset were checked.
  int Place(const BYTE* file, size_t size, BYTE* dst, UINT32 width, UINT32 height, int mirror);

 private:
  std::vector<BYTE> file_;
  std::vector<BYTE> span_;  // grey values of the part of one source row being placed
};
