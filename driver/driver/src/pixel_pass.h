// The pixel pass of a page's conversion: white reset of the object map, colour adjustment,
// colour matching and grey conversion, row by row in output order, over row bands.
#pragma once

#include <windows.h>

#include "icm_matching.h"
#include "render_pdev.h"

// The side's brightness, contrast and saturation as the colour library takes them; not active
// when they leave every pixel as it is.
struct ColorAdjustment {
  bool active = false;
  signed char brightness = 0, contrast = 0, saturation = 0;
};
ColorAdjustment AdjustmentOf(const SideSettings& side);

// Adjusts `pixels` pixels of B, G, R in place with one call of the library for all of them
// that are neither pure white nor pure black.
void AdjustPixels(PFN_ColorAdjustmentN adjust, const ColorAdjustment& a, BYTE* bgr, DWORD pixels);

// What the pixel pass reads and writes for one page.
struct PixelPass {
  const BYTE* image;  // 24-bit B, G, R rows of `width` pixels
  DWORD imageRowBytes;
  BYTE* map;  // one byte a pixel, `width` a row; the white reset writes into it
  LONG width, height;
  bool mirror;     // rows from bottom to top, each from right to left
  BYTE* strip;     // packed rows in output order: 3 bytes a pixel, or 1 when grey
  BYTE* stripMap;  // `width` bytes a row
};

struct PixelRules {
  SHORT blackLevelB, blackLevelG, blackLevelR;
  bool grey;          // one grey byte a pixel
  bool marksToBlack;  // grey pixels with object marks become 0
  PFN_ColorAdjustmentN adjust;
  ColorAdjustment adjustment;
  const IcmMatching* matching;
};

// Writes the strip and strip map; the rows are split into `bands` (0: as RowBandsFor
// chooses), which gives the same bytes whatever their number. The adjustment and the matching
// are called from several threads at once. False when a row buffer cannot be had.
bool RunPixelPass(const PixelPass& pass, const PixelRules& rules, DWORD bands = 0);
