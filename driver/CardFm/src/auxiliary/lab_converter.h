// Conversion between RGB bytes and CIE L*a*b* (D65), and a grey level from L*. No print path
// uses it.
#pragma once

#include <windows.h>

struct LabColor {
  double L = 0;
  double a = 0;
  double b = 0;
};

struct RgbColor {
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
};

class LabConverter {
 public:
  // Channels scaled to 0..1 and linearised (c / 12.92 up to 0.04045, ((c + 0.055) / 1.055)^2.2
  // above), then through the RGB-to-XYZ matrix.
  LabColor ToLab(const RgbColor& rgb) const;
  // The inverse of ToLab, rounded and limited to 0..255.
  RgbColor ToRgb(const LabColor& lab) const;
  // trunc(L* / 100 x 255 + 0.55); black and white give 0 and 255 directly.
  BYTE GreyLevel(const RgbColor& rgb) const;
};
