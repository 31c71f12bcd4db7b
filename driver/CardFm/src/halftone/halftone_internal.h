// Internals of the halftoner: the threshold screens and the workers behind each method.
#pragma once

#include <windows.h>

#include <cstddef>

namespace halftone {

// The area one call covers: `lines` rows of `width` pixels, read from rows `sourceStride`
// bytes apart and written to rows `destinationStride` bytes apart.
struct PlaneArea {
  UINT32 lines;
  UINT32 width;
  size_t sourceStride;
  size_t destinationStride;
};

// A threshold screen repeated over the plane: entry (y mod rows, x mod cols) is the smallest
// source value that gives 255 (every entry is at most 255). Row r is stored at
// levels + r * repeat, holding the entries of screen row r repeated over `repeat` bytes, a
// whole number of periods.
struct ThresholdScreen {
  const BYTE* levels;
  UINT32 rows;
  UINT32 cols;
  UINT32 repeat;
};

extern const ThresholdScreen kFixedThreshold;  // method 2
extern const ThresholdScreen kClusteredTile;   // method 3 and unknown numbers
extern const ThresholdScreen kBayer;           // method 4
extern const ThresholdScreen kLineShifted35;   // method 8
extern const ThresholdScreen kLineShifted47;   // method 9

// The 20 x 20 cell of the turned screen (method 5), stored with `repeat` == `cols`: its entry
// is picked by the turned coordinates of a pixel rather than by the pixel's own.
extern const ThresholdScreen kTurnedCell;

void ApplyThresholdScreen(const ThresholdScreen& screen, const BYTE* source, BYTE* destination,
                          const PlaneArea& area);
void DiffuseFloydSteinberg(BYTE* source, BYTE* destination, const PlaneArea& area);
void DiffuseStucki(const BYTE* source, BYTE* destination, const PlaneArea& area);
void ScreenTurnedCell(const BYTE* source, BYTE* destination, const PlaneArea& area, int angle);

}  // namespace halftone
