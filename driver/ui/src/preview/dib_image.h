// A device-independent bitmap in one movable global memory block: the BITMAPINFOHEADER, the
// colour table and the pixel rows (bottom row first, rows padded to 4 bytes).
#pragma once

#include <windows.h>

#include "unique_handle.h"

class DibImage {
 public:
  // Flags: the colour table is the grey ramp.
  static constexpr DWORD kGreyRamp = 1;

  DibImage() = default;
  ~DibImage() { Release(); }
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;

  // A new image of 1, 8 or 24 bits per pixel, its bits zero and its colour table the grey
  // ramp. False (and the image empty) for another depth, a width or height below 1, or no
  // memory.
  bool Create(LONG width, LONG height, int bitsPerPixel);
  // Frees the block; the image is empty.
  void Release();
  // Exchanges the two images' blocks.
  void Swap(DibImage& other);

  bool Empty() const { return Header == nullptr; }
  LONG Width() const { return Right - Left + 1; }
  LONG Height() const { return Bottom - Top + 1; }
  int BitCount() const { return Header ? Header->biBitCount : 0; }
  DWORD ImageSize() const { return static_cast<DWORD>(Stride) * static_cast<DWORD>(Height()); }
  BYTE* Row(LONG bottomUpIndex) const { return Bits + static_cast<size_t>(bottomUpIndex) * Stride; }
  // Entries the block has room for: the full table of the depth, 0 for 24 bits.
  LONG TableCapacity() const { return capacity_; }

  // Sets the Flags bit of the grey ramp by what the colour table now holds.
  void UpdateGreyFlag();
  // Entry i of the grey ramp of `count` entries.
  static BYTE GreyRampLevel(int i, int count);

  BYTE* Bits = nullptr;
  LONG Left = 0;
  LONG Top = 0;
  LONG Right = -1;
  LONG Bottom = -1;
  LONG Stride = 0;
  RGBQUAD* ColorTable = nullptr;
  LONG ColorCount = 0;
  DWORD Flags = 0;
  BITMAPINFOHEADER* Header = nullptr;

 private:
  UniqueGlobalMemory block_;
  LONG capacity_ = 0;
};

// Reads the bitmap file `file` (opened with OpenFile) into `image`. The file's headers, colour
// table and rows are bounded by the file: a file shorter than they say, a delta escape, a depth
// or compression other than 4 or 8 bits (BI_RGB, BI_RLE4, BI_RLE8) and 24 bits (BI_RGB) fail.
// Run-length runs are clipped to their row and to the image. When the depth is not 8 the
// client area of `pictureWindow` is first filled with light grey. False leaves `image` in an
// unspecified state for the caller to release.
bool ReadDibFile(HFILE file, DibImage* image, HWND pictureWindow);

// Reduces the 24-bit `source` to the 8-bit `target` of the same size with a palette of 256
// colours chosen from its histogram. False when the sizes or depths do not fit.
bool ReduceToPalette(const DibImage& source, DibImage* target);
