// How the black detail dialog maps an area of the side block (x along the card's long side)
// to the left, top, width and height the user sees for the public orientation.
#pragma once

#include <windows.h>

#include "black_detail.h"

namespace black_detail {

struct AreaGeometry {
  SHORT Unit;        // kUnitInch, kUnitMm or kUnitPixel
  bool Portrait;     // public dmOrientation 1
  long long Width;   // the card in dots as shown: W
  long long Height;  // H
  int XDpi;          // dmPrintQuality: left and width
  int YDpi;          // dmYResolution: top and height
};

// The geometry of the state's card with the context's public record; a resolution that is
// not positive counts as 600 dpi.
AreaGeometry GeometryOf(const SheetContext* context, const BlackDetailState& state);

struct AreaFields {
  long long Left, Top, Width, Height;
};

// Landscape shows x, y, w, h; portrait shows left W - y - h, top x, width h, height w.
AreaFields ShownFields(const Rect16& area, const AreaGeometry& geometry);

// Stores a checked pair (position, size) into the area: the horizontal pair (left, width)
// or the vertical pair (top, height).
enum class Axis { Horizontal, Vertical };
void StorePair(Rect16& area, Axis axis, long long position, long long size,
               const AreaGeometry& geometry);

}  // namespace black_detail
