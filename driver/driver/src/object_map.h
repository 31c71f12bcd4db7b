// The object map: one byte per card pixel recording which kinds of object drew a dark pixel
// there, and for each kind whether its black is printed as composite black.
//
// Low nibble: ObjectKind bits. High nibble: bit (kind x 16) set = that kind's black is
// composite; clear = it may go to the K panel. 0xF0 = nothing recorded.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <optional>

#include "render_pdev.h"

enum ObjectKind : BYTE {
  kObjectText = 0x01,
  kObjectMonoImage = 0x02,
  kObjectFigure = 0x04,
  kObjectColorImage = 0x08,
};

inline constexpr BYTE kObjectMapEmpty = 0xF0;
inline constexpr ULONG kWhite = 0xFFFFFF;

// What a drawing hook needs to read a 24-bit surface and mark the map of its band.
class BandMarker {
 public:
  BandMarker(PDEVOBJ devobj, SURFOBJ* surface);

  // A 24-bit surface with bits: only such surfaces are read and marked.
  bool CanMark() const { return canMark_; }
  // The side's black settings are on and the side is not printed in black only.
  bool GateOpen() const;
  const SideSettings& Side() const { return *side_; }

  // The rectangle cut to the surface; empty when it lies outside.
  RECTL CutToSurface(const RECTL& rect) const;
  BYTE* Pixel(LONG x, LONG y) const;
  // B + 256 x G + 65536 x R.
  ULONG ColorAt(LONG x, LONG y) const;
  void SetColor(LONG x, LONG y, ULONG color) const;

  // Every channel at or below the side's black level.
  bool IsDark(ULONG color) const;
  // 0, or dark.
  bool IsBlackColor(ULONG color) const { return (color & kWhite) == 0 || IsDark(color); }

  // Marks surface pixel (x, y) with the kind; pixels off the card or the map are left.
  // With onlyEmpty the byte is marked only when nothing is recorded there yet.
  void Mark(LONG x, LONG y, ObjectKind kind, bool onlyEmpty = false) const;

  // The smallest colour from `base` on that no pixel of the rectangle holds, nor `extra`.
  // Null when the pixel list cannot be had.
  std::optional<ULONG> ProbeColor(const RECTL& rect, ULONG base,
                                  std::optional<ULONG> extra = std::nullopt) const;

 private:
  BYTE* MapByte(LONG x, LONG y) const;

  SURFOBJ* surface_;
  RenderPdev* pdev_;
  const SideSettings* side_;
  CardRect card_;
  LONG bandTop_;  // card row of the surface's first row
  bool canMark_;
};

// The side whose settings the drawing hooks use: the one the page's job header carries (the
// duplex, the page's parity and UseBack decide).
const SideSettings& DrawingSide(PDEVOBJ devobj);

// Walks the pixels of a rectangle that is already cut to the surface.
template <class Visit>
void ForEachPixel(const RECTL& rect, Visit visit) {
  for (LONG y = rect.top; y < rect.bottom; ++y)
    for (LONG x = rect.left; x < rect.right; ++x) visit(x, y);
}
