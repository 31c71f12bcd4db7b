// Black extraction: for a black pixel of a colour strip, whether its black is printed with the
// K panel, as composite black from Y, M and C, or with both, by the object that drew it (its
// ObjectMap byte), the side's black settings and areas, and the softened border of K areas.
#pragma once

#include <windows.h>

#include "job/job_record.h"

// ObjectMap bytes: the low nibble holds the kinds that drew the pixel, the high nibble a
// composite flag per kind (kind bit x 16), set while that kind's black stays composite.
inline constexpr BYTE kObjectKinds = 0x0F;
inline constexpr BYTE kNonKPixel = 0xF0;  // every composite flag set: white, unmarked or composite

struct Inks {
  BYTE y, m, c, k;
};

// A pixel's own colour separated plainly.
inline Inks PlainInks(const BYTE* bgr) {
  return {static_cast<BYTE>(255 - bgr[0]), static_cast<BYTE>(255 - bgr[1]),
          static_cast<BYTE>(255 - bgr[2]), 0};
}

// A colour strip as the separation reads it: cols image columns of rowCount rows.
struct StripView {
  const BYTE* rows;       // blue, green, red; row r at r x rowBytes
  size_t rowBytes;        // 3 x SourceStride
  const BYTE* objectMap;  // row r at r x mapBytes
  size_t mapBytes;        // LineWidth
  UINT32 cols;            // min(ImageWidth, LineWidth)
  UINT32 rowCount;

  const BYTE* Pixel(UINT32 r, UINT32 x) const { return rows + r * rowBytes + size_t{x} * 3; }
  BYTE Object(UINT32 r, UINT32 x) const { return objectMap[r * mapBytes + x]; }
};

// An area of the page: rows from rowStart, columns from colStart.
struct PageArea {
  INT64 rowStart, rowSpan, colStart, colSpan;
};

// One strip's black rules, taken from the job and the side in force.
class BlackExtraction {
 public:
  BlackExtraction(const CRibbon& job, const SideSettings& side);

  // Every channel at or below the side's black level.
  bool IsBlackPixel(BYTE red, BYTE green, BYTE blue) const {
    return red <= levelR_ && green <= levelG_ && blue <= levelB_;
  }

  // The inks of the black pixel at strip row r (page row p) and column x.
  Inks Separate(const StripView& strip, UINT32 r, INT64 p, UINT32 x) const;

  // An area rectangle of the settings placed on the page: its horizontal extent, scaled by
  // Resolution / 600, runs along the page rows from the image's bottom; a turned page turns it.
  static PageArea Place(const Rect16& rect, int scale, const PageSettings& page);

 private:
  Inks KBorder(const StripView& strip, UINT32 r, UINT32 x) const;

  int levelR_, levelG_, levelB_;
  bool noK_;             // the ribbon has no K panel
  bool kOnly_;           // black settings on, K only
  bool cmyAndK_;         // black settings on, CMY and K
  bool settingsOff_;     // black settings off
  bool splitComposite_;  // a split two-sided job whose ribbon keeps black composite
  PageArea blackArea_;
  PageArea noBlack_[3];
  int noBlackCount_ = 0;
};
