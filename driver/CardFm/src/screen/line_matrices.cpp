// The line-screen providers: each row of a scratch matrix is a cyclic shift of a fixed
// profile, and the matrix handed out is that scratch turned a quarter turn.
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <vector>

namespace screen {
namespace {

constexpr int kMaxSide = 26;

// Rows come in groups of `rowsPerShift`; group e uses profile rows shifted right by
// (e * shift) mod side. Profiles hold 1-based ranks (rankBase 1) or levels (rankBase 0).
struct LineScreen {
  INT32 side;
  INT32 shift;
  INT32 rowsPerShift;
  INT32 rankBase;
  BYTE profile[2][kMaxSide];
};

constexpr LineScreen kLevels5 = {5, 1, 1, 0, {{0, 63, 126, 189, 252}}};

constexpr LineScreen kSmall[] = {
    {13, 4, 1, 1, {{1, 3, 5, 7, 8, 10, 12, 13, 11, 9, 6, 4, 2}}},
    {9, 7, 1, 1, {{1, 3, 5, 7, 9, 8, 6, 4, 2}}},
    {9, 2, 1, 1, {{1, 3, 5, 7, 9, 8, 6, 4, 2}}},
    kLevels5,
};

constexpr LineScreen kLarge[] = {
    {26, 5, 1, 1, {{1,  3,  5,  7,  8,  10, 12, 15, 17, 19, 21, 23, 25,
                    26, 24, 22, 20, 18, 16, 14, 13, 11, 9,  6,  4,  2}}},
    {10, 6, 2, 1, {{4, 8, 11, 15, 20, 17, 14, 9, 5, 2}, {12, 16, 19, 18, 13, 10, 6, 1, 3, 7}}},
    {10, 4, 2, 1, {{2, 5, 9, 14, 17, 20, 15, 11, 8, 4}, {7, 3, 1, 6, 10, 13, 18, 19, 16, 12}}},
    kLevels5,
};

int Modulo(int value, int n) {
  return ((value % n) + n) % n;
}

// out[r][c] = T[c][n - 1 - r], T being the scratch of shifted profile rows.
std::vector<BYTE> TurnedLineMatrix(const LineScreen& screen) {
  const int n = screen.side;
  std::vector<BYTE> out(static_cast<size_t>(n) * n);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const int y = c;
      const int x = n - 1 - r;
      const int shift = Modulo((y / screen.rowsPerShift) * screen.shift, n);
      const BYTE rank = screen.profile[y % screen.rowsPerShift][Modulo(x - shift, n)];
      out[static_cast<size_t>(r) * n + c] = static_cast<BYTE>(rank - screen.rankBase);
    }
  }
  return out;
}

template <size_t N>
int ProvideLineMatrix(const LineScreen (&screens)[N], INT32 index, BYTE** holder, INT32 capacity,
                      INT32* width, INT32* height) {
  if (!holder || !width || !height) return 0;
  if (index < 0 || static_cast<size_t>(index) >= N) return 0;
  const LineScreen& screen = screens[index];
  *width = screen.side;
  *height = screen.side;
  const std::vector<BYTE> matrix = TurnedLineMatrix(screen);
  return detail::DeliverMatrix(holder, capacity, matrix.data(), matrix.size());
}

}  // namespace

int BuildLineMatrixSmall(ScreeningContext*, INT32 index, INT32, BYTE** holder, INT32 capacity,
                         INT32* width, INT32* height) {
  return ProvideLineMatrix(kSmall, index, holder, capacity, width, height);
}

int BuildLineMatrixLarge(ScreeningContext*, INT32 index, INT32, BYTE** holder, INT32 capacity,
                         INT32* width, INT32* height) {
  return ProvideLineMatrix(kLarge, index, holder, capacity, width, height);
}

}  // namespace screen
