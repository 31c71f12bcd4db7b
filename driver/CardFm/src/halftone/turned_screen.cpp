// Method 5: the 20 x 20 clustered-dot cell on a screen turned about the plane's lower-left
// corner.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "halftone_internal.h"

namespace halftone {
namespace {

constexpr int kCell = 20;

// Pixels are decided in runs: the turned coordinates of a run first (floating-point arithmetic
// over arrays, which the compiler vectorises), then their cell entries, then the comparison.
constexpr size_t kRun = 256;

// 0, 1, 2, ... as doubles, so that the coordinate loop loads its x instead of converting it.
constexpr auto kOffsets = [] {
  std::array<double, kRun> offsets{};
  for (size_t i = 0; i < kRun; ++i) offsets[i] = static_cast<double>(i);
  return offsets;
}();

// Coord is the signed type of the turned coordinates: 32 bits whenever they fit.
template <typename Coord>
void TurnRows(const BYTE* source, BYTE* destination, const PlaneArea& area, double c, double s) {
  using Unsigned = std::make_unsigned_t<Coord>;
  const Coord h = static_cast<Coord>(area.lines) - 1;
  // |turned coordinate| <= width + lines: adding `bias`, a multiple of the cell size, makes
  // every coordinate non-negative without changing its remainder.
  const Coord bias = kCell * ((static_cast<Coord>(area.width) + h + 1) / kCell + 1);
  // turnedY holds the truncation before it is taken from h.
  Coord turnedX[kRun], turnedY[kRun];
  BYTE level[kRun];
  for (UINT32 y = 0; y < area.lines; ++y) {
    const double k = static_cast<double>(h - static_cast<Coord>(y));
    const double ks = k * s, kc = k * c;
    const BYTE* in = source + y * area.sourceStride;
    BYTE* out = destination + y * area.destinationStride;
    for (size_t x0 = 0; x0 < area.width; x0 += kRun) {
      const size_t run = std::min(kRun, area.width - x0);
      const double first = static_cast<double>(x0);
      for (size_t i = 0; i < run; ++i) {
        const double x = first + kOffsets[i];
        turnedX[i] = static_cast<Coord>(x * c - ks);
        turnedY[i] = static_cast<Coord>(x * s + kc);
      }
      for (size_t i = 0; i < run; ++i) {
        const Unsigned row = static_cast<Unsigned>(turnedX[i] + bias) % kCell;
        const Unsigned col = static_cast<Unsigned>(h - turnedY[i] + bias) % kCell;
        level[i] = kTurnedCell.levels[row * kCell + col];
      }
      for (size_t i = 0; i < run; ++i) out[x0 + i] = in[x0 + i] >= level[i] ? 255 : 0;
    }
  }
}

}  // namespace

void ScreenTurnedCell(const BYTE* source, BYTE* destination, const PlaneArea& area, int angle) {
  const double radians = angle * 3.1415926535 / 180;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  if (static_cast<UINT64>(area.width) + area.lines < (UINT64{1} << 29)) {
    TurnRows<int32_t>(source, destination, area, c, s);
  } else {
    TurnRows<INT64>(source, destination, area, c, s);
  }
}

}  // namespace halftone
