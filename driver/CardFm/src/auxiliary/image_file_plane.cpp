#include "auxiliary/image_file_plane.h"

#include <imagekit.h>

#include <algorithm>
#include <new>
#include <vector>

#include "layer_panels/image_placement.h"

int LoadImageFileToPlane(LPCWSTR path, BYTE* plane, UINT32 width, UINT32 height, bool invert) {
  if (!path || !plane || width == 0 || height == 0) return 0;
  KitImage image;
  if (!image.Load(path) || !image.ToRgb24()) return 0;
  std::vector<BYTE> span;
  try {
    span.resize(std::max(width, height));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const BYTE flip = invert ? 255 : 0;
  const BYTE* pixels = image.Pixels();
  const DWORD rowLength = image.RowLength();
  layer_panels::PlaceImage(image.Width(), image.Height(), plane, width, height, false, span.data(),
                           [&](INT64 row, INT64 first, INT64 count, BYTE* out) {
                             const BYTE* bgr = pixels + row * rowLength + first * 3;
                             for (INT64 i = 0; i < count; ++i) out[i] = bgr[i * 3 + 2] ^ flip;
                           });
  return 1;
}
