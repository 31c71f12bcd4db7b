// A weighted kernel filter over the ink of three planes, and bilinear resampling of a plane.
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <algorithm>

namespace screen {
namespace {

// Results go straight back into the plane, so a window sees filtered values above and to the left
// but original ones below and to the right. Changing the scan order changes the output.
void FilterInkPlane(BYTE* plane, int W, int H, const INT32* kernel, int side, INT32 divisor,
                    INT32 offset, int64_t weightSum) {
  const int half = side / 2;
  // An even side reaches one pixel further up and left than down and right: side 4 covers -2..1,
  // side 5 covers -2..2.
  const int reach = side - half - 1;
  // Rows and columns run to H - 2 and W - 2, and no further than the kernel stays inside.
  const int yLast = std::min(H - 2, H - 1 - reach);
  const int xLast = std::min(W - 2, W - 1 - reach);
  for (int y = half; y <= yLast; ++y) {
    for (int x = half; x <= xLast; ++x) {
      int64_t sum = 0;
      for (int l = -half; l <= reach; ++l) {
        for (int k = -half; k <= reach; ++k) {
          const int64_t ink = 255 - plane[static_cast<size_t>(y + l) * W + (x + k)];
          sum += static_cast<int64_t>(kernel[(half + k) + side * (half + l)]) * ink;
        }
      }
      // The division truncates toward zero. Nine weights of 1 over an even ink of 90 sum to 810;
      // divisor 9 and offset 0 give 90, stored as 255 - 90 = 165.
      const int64_t result =
          (divisor == 0 || weightSum == 0) ? sum + offset : offset + sum / divisor;
      plane[static_cast<size_t>(y) * W + x] =
          static_cast<BYTE>(255 - std::clamp<int64_t>(result, 0, 255));
    }
  }
}

}  // namespace

int FilterInkPlanes(ScreeningContext*, BYTE* first, BYTE* second, BYTE* third, INT32 width,
                    INT32 height, const INT32* kernel, INT32 kernelSide, INT32 divisor,
                    INT32 offset) {
  if (!first || !second || !third || !kernel || kernelSide <= 0) return 0;
  if (detail::PlaneSize(width, height) == 0) return 0;
  int64_t weightSum = 0;
  // Summed once for all three planes; a zero sum, as in an edge kernel, turns the division off.
  for (int i = 0; i < kernelSide * kernelSide; ++i) weightSum += kernel[i];
  for (BYTE* plane : {first, second, third})
    FilterInkPlane(plane, width, height, kernel, kernelSide, divisor, offset, weightSum);
  return 1;
}

int ResizeBilinear(ScreeningContext*, const BYTE* source, INT32 sourceHeight, INT32 sourceWidth,
                   BYTE* destination, INT32 destinationHeight, INT32 destinationWidth) {
  if (!source || !destination) return 0;
  if (detail::PlaneSize(sourceWidth, sourceHeight) == 0) return 0;
  if (detail::PlaneSize(destinationWidth, destinationHeight) == 0) return 0;
  // Source pixels per destination pixel. Coordinates scale from the top-left corner with no
  // half-pixel shift, so destination pixel 0 falls exactly on source pixel 0.
  const float sx = static_cast<float>(sourceWidth) / static_cast<float>(destinationWidth);
  const float sy = static_cast<float>(sourceHeight) / static_cast<float>(destinationHeight);
  const auto at = [&](int y, int x) -> float {
    return source[static_cast<size_t>(y) * sourceWidth + x];
  };
  for (int i = 0; i < destinationHeight; ++i) {
    const float fy = i * sy;
    // Rounding of the float product must not carry a coordinate past the last row or column.
    const int y0 = std::min(static_cast<int>(fy), sourceHeight - 1);
    // On the last row both neighbours coincide, so ty has no effect there. Going from 4 to 8 rows,
    // i = 7 gives fy = 3.5 and y0 = y1 = 3.
    const int y1 = std::min(y0 + 1, sourceHeight - 1);
    const float ty = fy - y0;
    for (int j = 0; j < destinationWidth; ++j) {
      const float fx = j * sx;
      const int x0 = std::min(static_cast<int>(fx), sourceWidth - 1);
      const int x1 = std::min(x0 + 1, sourceWidth - 1);
      const float tx = fx - x0;
      // Blends down the two columns first, then across between them with tx.
      const float a = at(y0, x0) + (at(y1, x0) - at(y0, x0)) * ty;
      const float b = at(y0, x1) + (at(y1, x1) - at(y0, x1)) * ty;
      destination[static_cast<size_t>(i) * destinationWidth + j] =
          detail::ClampToByte(a + (b - a) * tx);
    }
  }
  return 1;
}

}  // namespace screen
