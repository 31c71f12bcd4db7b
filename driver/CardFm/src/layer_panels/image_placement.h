// Where an image of w x h pixels lands on a plane of W x H bytes: centred (cropped when
// larger) when both have the same orientation, turned by a quarter turn otherwise. Image rows
// are numbered bottom row first, as in a bitmap file; the image's bottom row lands on the
// plane's bottom row, the last in memory.
#pragma once

#include <windows.h>

#include <algorithm>

namespace layer_panels {

// decode(row, first, count, out) writes the values of columns first .. first + count - 1 of
// image row `row` to out. span holds max(W, H) bytes. Only the area the image covers is
// written. mirror turns an image of the plane's orientation by 180 degrees.
template <typename Decode>
void PlaceImage(INT64 w, INT64 h, BYTE* dst, INT64 W, INT64 H, bool mirror, BYTE* span,
                Decode decode) {
  auto planeRow = [&](INT64 row) { return dst + (H - 1 - row) * W; };

  if ((w >= h && W >= H) || (w <= h && W <= H)) {
    const INT64 dx = (w - W) / 2, dy = (h - H) / 2;
    const INT64 srcCol = std::max<INT64>(dx, 0), srcRow = std::max<INT64>(dy, 0);
    const INT64 dstCol = std::max<INT64>(-dx, 0), dstRow = std::max<INT64>(-dy, 0);
    const INT64 rows = std::min(h, H), cols = std::min(w, W);
    for (INT64 i = 0; i < rows; ++i) {
      BYTE* out = planeRow(dstRow + i) + dstCol;
      if (mirror) {
        decode(h - 1 - srcRow - i, w - srcCol - cols, cols, span);
        std::reverse_copy(span, span + cols, out);
      } else {
        decode(srcRow + i, srcCol, cols, out);
      }
    }
    return;
  }

  // A quarter turn: plane row i + bOff takes source column bSrc + i, plane column j + aOff takes
  // source row h - 1 - aSrc - j.
  const INT64 a = (h - W) / 2, b = (w - H) / 2;
  const INT64 aSrc = std::max<INT64>(a, 0), aOff = std::max<INT64>(-a, 0);
  const INT64 bSrc = std::max<INT64>(b, 0), bOff = std::max<INT64>(-b, 0);
  const INT64 count = std::min(w, H), lines = std::min(h, W);
  for (INT64 j = 0; j < lines; ++j) {
    decode(h - 1 - aSrc - j, bSrc, count, span);
    for (INT64 i = 0; i < count; ++i) planeRow(i + bOff)[j + aOff] = span[i];
  }
}

}  // namespace layer_panels
