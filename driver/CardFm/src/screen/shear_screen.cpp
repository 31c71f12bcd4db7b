// The sheared six-by-six cell screen: one cell of 36 orders laid over up to three planes along
// three differently sheared grids, moving each value by a tenth rather than to on or off.
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <cstdlib>

namespace screen {
namespace {

constexpr BYTE kCell[6][6] = {
    {34, 27, 26, 12, 25, 30}, {21, 8, 9, 35, 6, 17},   {20, 29, 0, 3, 5, 14},
    {18, 7, 1, 2, 33, 16},    {15, 10, 31, 11, 4, 19}, {28, 13, 22, 24, 23, 32},
};

// The rule of pairs A and C (`fraction` 10, with the test for a white source) and of pair B
// (`fraction` 15, without it): a value near its order moves up or down by a tenth, one
// clearly above goes to 255 and one clearly below to 0.
BYTE ShearRule(double u, double r, double fraction, bool keepsWhite, BYTE sourceByte) {
  if (u >= r && u > 0)
    return detail::ClampToByte(r + r / fraction + 0.5 > u ? u + u / 10 + 0.5 : 255);
  if (keepsWhite && sourceByte == 255) return 255;
  return detail::ClampToByte(u >= r - r / fraction + 0.5 ? u - u / 10 + 0.5 : 0);
}

struct Pair {
  const BYTE* source;
  BYTE* destination;
  bool Active() const { return source && destination; }
};

int CellColumnOf(int j) {
  return j >= 0 ? std::abs(j) % 6 : 5 - std::abs(j) % 6;
}

}  // namespace

int ShearScreenThreePlanes(ScreeningContext*, const BYTE* sourceC, const BYTE* sourceB,
                           const BYTE* sourceA, BYTE* destinationC, BYTE* destinationB,
                           BYTE* destinationA, INT32 width, INT32 height) {
  const Pair a = {sourceA, destinationA};
  const Pair b = {sourceB, destinationB};
  const Pair c = {sourceC, destinationC};
  if (width <= 0 || height <= 0 || (!a.Active() && !b.Active() && !c.Active())) return 0;

  const int W = width;
  const int H = height;
  const size_t stride = static_cast<size_t>(W);
  const int iEnd = H + 2 * (W / 6);
  const int jBegin = -(2 * (H / 6) + 1);
  const int jEnd = W + 2 * (H / 6);
  for (int i = 0; i < iEnd; ++i) {
    for (int j = jBegin; j < jEnd; ++j) {
      if (i < H) {
        const int column = CellColumnOf(j);
        const size_t row = static_cast<size_t>(i) * stride;
        if (a.Active()) {
          const int q = (i - H) - j / 6;
          const int x = j - q / 6 + (j < 0 ? 5 : 0);
          if (x >= 0 && x < W) {
            const BYTE s = a.source[row + x];
            a.destination[row + x] = ShearRule(s, kCell[5 - std::abs(q) % 6][column], 10, true, s);
          }
        }
        if (b.Active()) {
          const int q = (i - H) - 2 * (j / 6);
          const int x = j - q / 6 + (j < 0 ? 5 : 0);
          if (x >= 0 && x < W) {
            const BYTE s = b.source[row + x];
            b.destination[row + x] =
                ShearRule(s * 36 / 255, kCell[5 - std::abs(q) % 6][column], 15, false, s);
          }
        }
      }
      if (c.Active() && j >= 0 && j < W) {
        const int q = j - (i - H) / 6;
        const int column = 5 - std::abs(q) % 6;
        const bool upper = i <= (H / 6) * 6;
        const int cellRow = upper ? 5 - std::abs(i - H) % 6 : std::abs(i - H) % 6;
        const int y = upper ? i - q / 6 : i - q / 6 - 5;
        if (y >= 0 && y < H) {
          const size_t at = static_cast<size_t>(y) * stride + j;
          const BYTE s = c.source[at];
          c.destination[at] = ShearRule(s, kCell[cellRow][column], 10, true, s);
        }
      }
    }
  }
  return 0;
}

}  // namespace screen
