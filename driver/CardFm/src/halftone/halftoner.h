// Halftoner: turns an 8-bit plane into a two-level plane (bytes 0 or 255) by method number.
//
//   1 Floyd-Steinberg error diffusion      6 Stucki error diffusion (0..144 scale)
//   2 fixed threshold 101                  7 none: the destination is left unchanged
//   3 100 x 100 clustered-dot tile         8 35 x 35 line-shifted matrix, tone gain 1.05
//   4 Bayer 4 x 4                          9 47 x 47 line-shifted matrix, tone gain 1.15
//   5 clustered-dot screen turned by 45 degrees
//   any other number runs method 3.
//
// A result of 255 marks a pixel whose source value reached its threshold. The object holds no
// state: every call is independent, and objects on different threads may run at once.
#pragma once

#include <windows.h>

class Halftoner {
 public:
  Halftoner() = default;
  ~Halftoner() = default;

  // Planes are row-major, one byte a pixel: `source` has rows of sourceWidth bytes,
  // `destination` rows of destinationWidth bytes, both at least `lines` rows. A call covers
  // rows 0..lines-1 and columns 0..min(sourceWidth, destinationWidth)-1; destination bytes
  // outside that area are not written. Method 1 carries its error in `source`, which holds
  // the error-adjusted values afterwards; no other method writes it. Always returns true.
  bool Halftone(INT32 method, BYTE* source, BYTE* destination, UINT32 lines,
                UINT32 destinationWidth, UINT32 sourceWidth);

  // The worker of method 5: the 20 x 20 clustered-dot cell on a screen turned by `angle`
  // degrees. Each decision goes to its own pixel, within min(sourceWidth, destinationWidth)
  // columns. Returns 1.
  int ScreenRotatedCell(const BYTE* source, UINT32 sourceWidth, UINT32 lines, int angle,
                        BYTE* destination, UINT32 destinationWidth);
};
