// Pixel access to the surfaces the core draws on: 24 and 32 bits for targets, 1, 24 and 32
// bits for sources.
#pragma once

#include <winddi.h>

#include <algorithm>

namespace printer_core {

inline LONG BytesPerPixel(const SURFOBJ* surface) {
  switch (surface->iBitmapFormat) {
    case BMF_24BPP:
      return 3;
    case BMF_32BPP:
      return 4;
    default:
      return 0;
  }
}

inline BYTE* PixelAddress(const SURFOBJ* surface, LONG x, LONG y) {
  return static_cast<BYTE*>(surface->pvScan0) + static_cast<LONG_PTR>(y) * surface->lDelta +
         static_cast<LONG_PTR>(x) * BytesPerPixel(surface);
}

inline ULONG ReadColor(const SURFOBJ* surface, LONG x, LONG y) {
  const BYTE* p = PixelAddress(surface, x, y);
  return p[0] | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16);
}

inline void WriteColor(const SURFOBJ* surface, LONG x, LONG y, ULONG color) {
  BYTE* p = PixelAddress(surface, x, y);
  p[0] = static_cast<BYTE>(color);
  p[1] = static_cast<BYTE>(color >> 8);
  p[2] = static_cast<BYTE>(color >> 16);
}

// The raw value of a source pixel: the index of a 1-bit source, the colour of the others.
inline ULONG ReadSourceValue(const SURFOBJ* source, LONG x, LONG y) {
  if (source->iBitmapFormat == BMF_1BPP) {
    const BYTE* row =
        static_cast<const BYTE*>(source->pvScan0) + static_cast<LONG_PTR>(y) * source->lDelta;
    return (row[x / 8] >> (7 - x % 8)) & 1;
  }
  return ReadColor(source, x, y);
}

inline ULONG Translate(const XLATEOBJ* xlate, ULONG value) {
  if (xlate != nullptr && (xlate->flXlate & XO_TABLE) != 0 && value < xlate->cEntries)
    return xlate->pulXlate[value];
  return value;
}

inline RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Where a call may draw: its clip region cut to the surface.
inline RECTL DrawArea(const SURFOBJ* surface, const CLIPOBJ* clip) {
  const RECTL whole = {0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return whole;
  return Intersect(whole, clip->rclBounds);
}

// The colour a brush paints at a pixel: its solid colour, or its 8 x 8 pattern.
inline ULONG BrushColor(BRUSHOBJ* brush, const POINTL* origin, LONG x, LONG y) {
  if (brush->iSolidColor != 0xFFFFFFFF) return brush->iSolidColor & 0xFFFFFF;
  const auto* pattern = static_cast<const ULONG*>(BRUSHOBJ_pvGetRbrush(brush));
  if (pattern == nullptr) return 0;
  const LONG ox = origin ? origin->x : 0;
  const LONG oy = origin ? origin->y : 0;
  return pattern[((y - oy) & 7) * 8 + ((x - ox) & 7)];
}

// A raster operation on three colours, bit by bit: bit (P * 4 + S * 2 + D) of the ROP3 is the
// result for pattern bit P, source bit S and destination bit D.
inline ULONG ApplyRop3(BYTE rop3, ULONG pattern, ULONG source, ULONG destination) {
  ULONG result = 0;
  for (int term = 0; term < 8; ++term) {
    if (((rop3 >> term) & 1) == 0) continue;
    const ULONG p = (term & 4) ? pattern : ~pattern;
    const ULONG s = (term & 2) ? source : ~source;
    const ULONG d = (term & 1) ? destination : ~destination;
    result |= p & s & d;
  }
  return result & 0xFFFFFF;
}

}  // namespace printer_core
