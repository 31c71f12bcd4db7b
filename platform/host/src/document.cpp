/*
 * Makes and edits raw pixel images and works out the rectangle a page object covers. Drawing uses
 * those bounds to clip an object to a band or skip it, so bounds that are too small would cut off
 * ink.
 */
#include "printer_core/document.h"

#include "text_layout.h"

#include <algorithm>

namespace printer_core {

// Fills every byte with 0xFF, which is white at 24 bits a pixel.
Image Image::Blank(LONG width, LONG height) {
  Image image;
  image.width = width;
  image.height = height;
  image.bits.assign(static_cast<size_t>(image.Stride()) * height, 0xFF);
  return image;
}

// The caller keeps x and y inside the image; nothing is checked here. At 1 bit the leftmost pixel
// is the top bit, so x 10 is mask 0x20 of byte 1. At 24 bits the colour's low byte comes first.
void Image::SetPixel(LONG x, LONG y, ULONG color) {
  BYTE* row = bits.data() + static_cast<size_t>(y) * Stride();
  if (bitsPerPixel == 1) {
    const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
    row[x / 8] = color != 0 ? row[x / 8] | bit : row[x / 8] & ~bit;
    return;
  }
  row[x * 3] = static_cast<BYTE>(color);
  row[x * 3 + 1] = static_cast<BYTE>(color >> 8);
  row[x * 3 + 2] = static_cast<BYTE>(color >> 16);
}

namespace {

// Right and bottom are exclusive, hence the extra 1: points (10,10) and (20,10) with margin 1 give
// 9, 9, 22, 12. No points give an empty rectangle.
RECTL PointBounds(const std::vector<POINTL>& points, LONG margin) {
  if (points.empty()) return {};
  RECTL bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINTL& p : points) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.right = std::max(bounds.right, p.x);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  return {bounds.left - margin, bounds.top - margin, bounds.right + margin + 1,
          bounds.bottom + margin + 1};
}

}  // namespace

RECTL BoundsOf(const PageObject& object) {
  if (const auto* image = std::get_if<ImageObject>(&object)) return image->dest;
  if (const auto* text = std::get_if<TextObject>(&object)) return LayOutText(*text).bounds;
  if (const auto* rect = std::get_if<RectObject>(&object)) return rect->rect;
  if (const auto* line = std::get_if<LineObject>(&object))
    return PointBounds({line->from, line->to}, line->width);
  const auto& polygon = std::get<PolygonObject>(object);
  return PointBounds(polygon.points, polygon.outline ? 1 : 0);
}

}  // namespace printer_core
