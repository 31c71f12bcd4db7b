// Helpers shared by the screen library's sources.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace screen::detail {

// A buffer of the library's own malloc'd bytes (the ones handed out to callers), freed with it.
struct FreeDeleter {
  void operator()(BYTE* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<BYTE, FreeDeleter>;

// The provider frame's last steps: refuse a buffer the holder already points to when it is
// smaller than the matrix, else hand out a new malloc'd copy of `values`.
inline int DeliverMatrix(BYTE** holder, INT32 capacity, const BYTE* values, size_t size) {
  if (*holder && (capacity < 0 || static_cast<size_t>(capacity) < size)) return 0;
  BYTE* buffer = static_cast<BYTE*>(std::malloc(size));
  if (!buffer) return 0;
  std::memcpy(buffer, values, size);
  *holder = buffer;
  return 1;
}

// A value limited to 0..255 and truncated into a byte.
inline BYTE ClampToByte(double value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<BYTE>(value);
}

// Bytes of a width x height plane of `bytesPerPixel`, 0 for an empty or negative size.
inline size_t PlaneSize(INT32 width, INT32 height, size_t bytesPerPixel = 1) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel;
}

// Element (row mod height, column mod width) of a tiled matrix.
inline BYTE TiledThreshold(const BYTE* matrix, INT32 width, INT32 height, size_t row,
                           size_t column) {
  return matrix[(row % static_cast<size_t>(height)) * static_cast<size_t>(width) +
                column % static_cast<size_t>(width)];
}

}  // namespace screen::detail
