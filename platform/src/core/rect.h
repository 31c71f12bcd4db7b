// The rectangle helpers of the window and drawing areas. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <algorithm>

namespace winplat {

inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The common part of two rectangles; all zero when they do not overlap.
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (Empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

}  // namespace winplat
