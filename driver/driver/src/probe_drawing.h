// Drawing with a probe colour: the core draws with a copy of the brush in a colour that no
// pixel of the rectangle holds, so the drawn pixels are found afterwards, marked, and given
// the brush's own colour.
#pragma once

#include "object_map.h"

// Probe bases: text may take any colour from 1 on; other objects stay clear of the darkest
// greys, which images use.
inline constexpr ULONG kTextProbeBase = 1;
inline constexpr ULONG kFigureProbeBase = 0x202020;

// A copy of the brush in another colour; it carries the brush's realization, which the core
// could not make for a copy.
inline BRUSHOBJ BrushCopy(BRUSHOBJ* brush, ULONG color) {
  BRUSHOBJ copy = *brush;
  copy.iSolidColor = color;
  if (copy.pvRbrush == nullptr) copy.pvRbrush = BRUSHOBJ_pvGetRbrush(brush);
  return copy;
}

// `draw` is called with the brush copy and returns the core's result. FALSE without drawing
// when the pixel list cannot be had.
template <class Draw>
BOOL DrawWithProbe(const BandMarker& marker, const RECTL& rect, ULONG base, BRUSHOBJ* brush,
                   ObjectKind kind, Draw draw) {
  const std::optional<ULONG> probe = marker.ProbeColor(rect, base);
  if (!probe) return FALSE;
  BRUSHOBJ copy = BrushCopy(brush, *probe);
  const BOOL drawn = draw(&copy);
  if (!drawn) return drawn;
  const ULONG own = brush->iSolidColor & kWhite;
  const bool black = marker.IsBlackColor(own);
  ForEachPixel(marker.CutToSurface(rect), [&](LONG x, LONG y) {
    if (marker.ColorAt(x, y) != *probe) return;
    if (black) marker.Mark(x, y, kind);
    marker.SetColor(x, y, own);
  });
  return drawn;
}

inline bool IsWhiteBrush(const BRUSHOBJ* brush) {
  return (brush->iSolidColor & kWhite) == kWhite;
}
