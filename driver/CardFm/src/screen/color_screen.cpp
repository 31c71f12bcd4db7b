// Threshold screening of colour images and planes with tiled matrices, and image turns.
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <memory>
#include <vector>

namespace screen {
namespace {

// The colour decision: a dot (0) is set where the ink amount 255 - c reaches the threshold.
BYTE ColorDecision(BYTE value, BYTE threshold) {
  // White has no ink, yet a threshold of 0 would still set a dot without this test. Otherwise a
  // value of 200 has ink 55 and gets a dot for thresholds 0 to 55.
  if (value == 255) return 255;
  return threshold > 255 - value ? 255 : 0;
}

bool UsableMatrix(const ThresholdMatrix& m) {
  return m.values && m.width > 0 && m.height > 0;
}

// Screens every byte k of a width x height colour image with matrix k.
void ScreenColorPixels(const BYTE* source, BYTE* result, INT32 width, INT32 height,
                       const ThresholdMatrix (&matrices)[3]) {
  // Each result byte depends only on the source byte at the same index and on its position, so
  // both pointers may name one buffer, as in ScreenColorTurned.
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      const size_t pixel = (y * static_cast<size_t>(width) + x) * 3;
      for (size_t k = 0; k < 3; ++k) {
        const ThresholdMatrix& m = matrices[k];
        result[pixel + k] = ColorDecision(
            source[pixel + k], detail::TiledThreshold(m.values, m.width, m.height, y, x));
      }
    }
  }
}

// The null holder makes TurnImage allocate. On failure it stays null, so callers test the returned
// buffer instead of a status.
detail::MallocBuffer Turned(const BYTE* image, INT32 width, INT32 height, INT32 kind) {
  BYTE* turned = nullptr;
  INT32 outWidth = 0;
  INT32 outHeight = 0;
  TurnImage(nullptr, image, width, height, &turned, &outWidth, &outHeight, 24, kind);
  return detail::MallocBuffer(turned);
}

}  // namespace

// A non-null *holder must already have room for the whole image; a null one receives a malloc
// block that the caller frees. The pixels are gathered in a scratch buffer first, so *holder may
// also be the source.
bool TurnImage(ScreeningContext*, const BYTE* source, INT32 width, INT32 height, BYTE** holder,
               INT32* outWidth, INT32* outHeight, INT32 bitsPerPixel, INT32 turnKind) {
  if (!holder || !outWidth || !outHeight || !source) return false;
  if (turnKind < kTurnNone || turnKind > kTurnQuarterClockwise) return false;
  const size_t bytes = bitsPerPixel == 8 ? 1 : bitsPerPixel == 24 ? 3 : 0;
  const size_t size = detail::PlaneSize(width, height, bytes);
  if (size == 0) return false;

  const bool swaps = turnKind == kTurnQuarterCounterClockwise || turnKind == kTurnQuarterClockwise;
  const INT32 newWidth = swaps ? height : width;
  const INT32 newHeight = swaps ? width : height;
  std::vector<BYTE> scratch(size, 255);
  for (INT32 y = 0; y < height; ++y) {
    for (INT32 x = 0; x < width; ++x) {
      INT32 dx = x;
      INT32 dy = y;
      // In an image 3 wide and 2 high, the top right pixel (2, 0) goes to (0, 0)
      // counter-clockwise, and the top left pixel (0, 0) goes to (1, 0) clockwise.
      switch (static_cast<TurnKind>(turnKind)) {
        case kTurnNone:
          break;
        case kTurnQuarterCounterClockwise:
          dx = y;
          dy = width - 1 - x;
          break;
        case kTurnHalf:
          dx = width - 1 - x;
          dy = height - 1 - y;
          break;
        case kTurnQuarterClockwise:
          dx = height - 1 - y;
          dy = x;
          break;
      }
      const size_t from = (static_cast<size_t>(y) * width + x) * bytes;
      // Quarter turns swap the sides, so target rows are newWidth pixels long.
      const size_t to = (static_cast<size_t>(dy) * newWidth + dx) * bytes;
      std::memcpy(&scratch[to], source + from, bytes);
    }
  }

  if (!*holder) *holder = static_cast<BYTE*>(std::malloc(size));
  if (!*holder) return false;
  *outWidth = newWidth;
  *outHeight = newHeight;
  std::memcpy(*holder, scratch.data(), size);
  return true;
}

int ScreenColorWithDatScreens(ScreeningContext*, INT32, const BYTE* source, BYTE* destination,
                              INT32 height, INT32 width, INT32) {
  const size_t size = detail::PlaneSize(width, height, 3);
  if (!source || !destination || size == 0) return 0;

  detail::MallocBuffer owners[3];
  ThresholdMatrix matrices[3] = {};
  for (INT32 k = 0; k < 3; ++k) {
    BYTE* values = nullptr;
    INT32 maximum = 0;
    const int loaded =
        LoadDatScreen(nullptr, k, 0, &values, 0, &matrices[k].width, &matrices[k].height, &maximum);
    // Taken over before the status is checked, so that anything delivered is freed on the failure
    // path too.
    owners[k].reset(values);
    if (!loaded) return 0;
    matrices[k].values = values;
  }

  std::vector<BYTE> result(size);
  ScreenColorPixels(source, result.data(), width, height, matrices);
  // The half turn follows the screening, so the matrices align with the source's top left corner,
  // which ends up at the bottom right. Width and height stay the same, hence the same byte size.
  const detail::MallocBuffer turned = Turned(result.data(), width, height, kTurnHalf);
  if (!turned) return 0;
  std::memcpy(destination, turned.get(), size);
  return 1;
}

// Screens the image lying on its side and turns it back, so in the final orientation the matrices
// appear turned a quarter clockwise. The destination is written only after every step has
// succeeded.
int ScreenColorTurned(ScreeningContext* context, INT32, const BYTE* source, BYTE* destination,
                      INT32 height, INT32 width) {
  const size_t size = detail::PlaneSize(width, height, 3);
  if (!context || !source || !destination || size == 0) return 0;
  for (const ThresholdMatrix& m : context->colorMatrices)
    if (!UsableMatrix(m)) return 0;

  // The turned image is `height` pixels wide and `width` pixels high.
  const detail::MallocBuffer turned = Turned(source, width, height, kTurnQuarterCounterClockwise);
  if (!turned) return 0;
  // Height and width are passed swapped because the turned image has swapped sides: a 4 x 3 source
  // is screened as 3 x 4.
  ScreenColorPixels(turned.get(), turned.get(), height, width, context->colorMatrices);
  const detail::MallocBuffer back = Turned(turned.get(), height, width, kTurnQuarterClockwise);
  if (!back) return 0;
  std::memcpy(destination, back.get(), size);
  return 1;
}

int ScreenPlaneThreshold(ScreeningContext* context, INT32, const BYTE* source, BYTE* destination,
                         INT32 height, INT32 width) {
  const size_t size = detail::PlaneSize(width, height);
  if (!context || !source || !destination || size == 0) return 0;
  const ThresholdMatrix& m = context->planeMatrix;
  if (!UsableMatrix(m)) return 0;

  std::vector<BYTE> scratch(size);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      const size_t i = y * static_cast<size_t>(width) + x;
      const BYTE v = source[i];
      const BYTE t = detail::TiledThreshold(m.values, m.width, m.height, y, x);
      // Only values above the threshold become 255. The threshold is compared with the value
      // itself, not with the ink amount as in ColorDecision: at threshold 100 this gives 255 from
      // 101 upwards, ColorDecision from 156 upwards.
      scratch[i] = (v == 0 || t == 255) ? 0 : (t < v ? 255 : 0);
    }
  }
  std::memcpy(destination, scratch.data(), size);
  return 1;
}

}  // namespace screen
