// The halftoner's threshold screens, built at compile time from the published matrices and
// each method's printing rule.
#include <array>

#include "halftone_internal.h"

namespace halftone {
namespace {

// Smallest source value for which `prints` holds. Every rule here is monotone in the source
// value and prints at 255, so "v >= level" decides exactly as the rule does.
template <typename Rule>
constexpr BYTE SmallestPrinting(Rule prints) {
  int v = 0;
  while (v < 255 && !prints(v)) ++v;
  return static_cast<BYTE>(v);
}

// A screen applied over the plane stores each row repeated over at least 256 bytes, a whole
// number of periods and of 16-byte vectors, so that it compares long runs of bytes against
// one stored row.
constexpr size_t RepeatedWidth(size_t cols) {
  size_t width = cols;
  while (width % 16 != 0 || width < 256) width += cols;
  return width;
}

template <size_t Rows, size_t Cols, size_t Repeat = RepeatedWidth(Cols), typename Entry>
constexpr std::array<BYTE, Rows * Repeat> LevelsOf(Entry entry) {
  static_assert(Repeat % Cols == 0);
  std::array<BYTE, Rows * Repeat> levels{};
  for (size_t r = 0; r < Rows; ++r) {
    for (size_t c = 0; c < Cols; ++c) {
      const BYTE level = entry(r, c);
      for (size_t x = c; x < Repeat; x += Cols) levels[r * Repeat + x] = level;
    }
  }
  return levels;
}

template <size_t Rows, size_t Cols, size_t N>
constexpr ThresholdScreen ScreenOf(const std::array<BYTE, N>& levels) {
  static_assert(N % Rows == 0);
  return {levels.data(), Rows, Cols, N / Rows};
}

// Fixed threshold.
constexpr auto kFixedLevels = LevelsOf<1, 1>([](size_t, size_t) { return BYTE{101}; });

// Clustered-dot tile: 10 x 10 repetitions of a 10 x 10 cell with dot centres at (0, 0) and
// (5, 5). A pixel prints when its value reaches the entry.
constexpr BYTE kTileCell[10][10] = {
    {1, 6, 65, 169, 237, 254, 252, 188, 82, 21},
    {15, 25, 46, 138, 219, 247, 232, 209, 112, 42},
    {76, 51, 87, 132, 146, 180, 207, 165, 123, 108},
    {180, 149, 136, 94, 60, 75, 105, 121, 160, 199},
    {249, 225, 158, 65, 34, 15, 39, 100, 196, 226},
    {255, 253, 190, 84, 24, 5, 9, 69, 174, 242},
    {246, 235, 213, 116, 44, 19, 29, 49, 141, 215},
    {177, 205, 169, 126, 111, 79, 55, 89, 128, 143},
    {73, 104, 119, 163, 201, 184, 153, 133, 91, 56},
    {13, 37, 99, 193, 230, 251, 220, 154, 62, 31},
};

// Repetition (i, j) of the tile (block row i, block column j) is the cell shifted by
// ((3i + 7j + 4) mod 9) - 4 levels, clamped to 1..255: the shifts run from -4 to +4, the first
// repetition keeps the cell as it is, and neighbouring repetitions differ, so the dots of a
// flat grey come up at nine different levels across the tile instead of all at once.
constexpr BYTE TileEntry(size_t row, size_t col) {
  const int shift = static_cast<int>((3 * (row / 10) + 7 * (col / 10) + 4) % 9) - 4;
  const int value = kTileCell[row % 10][col % 10] + shift;
  return static_cast<BYTE>(value < 1 ? 1 : value > 255 ? 255 : value);
}
constexpr auto kTileLevels = LevelsOf<100, 100>(TileEntry);

// Bayer 4 x 4: level = trunc(16v / 255); a pixel prints when its entry is below the level, and
// 255 always prints.
constexpr int kBayerTable[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};
constexpr auto kBayerLevels = LevelsOf<4, 4>([](size_t r, size_t c) {
  const int entry = kBayerTable[r][c];
  return SmallestPrinting([entry](int v) { return v == 255 || entry < 16 * v / 255; });
});

// Line-shifted matrices: row r is row 0 shifted right by 6r places. A pixel prints when its
// value with the tone gain, scaled to the matrix range, exceeds the entry, or above 250.
constexpr int kRow35[35] = {3,  6,  23, 18, 10, 0,  8,  16, 21, 4,  2,  7,  20, 28, 31, 17, 9, 15,
                            27, 35, 32, 25, 13, 12, 24, 34, 33, 26, 14, 11, 19, 30, 29, 22, 5};
constexpr int kRow47[47] = {3,  10, 20, 16, 6,  0,  4,  18, 22, 11, 2,  8,  25, 32, 35, 26,
                            9,  14, 31, 42, 43, 29, 12, 21, 38, 47, 44, 36, 19, 17, 37, 46,
                            45, 39, 23, 13, 28, 41, 40, 30, 15, 7,  27, 34, 33, 24, 5};

template <size_t N>
constexpr bool HoldsZeroAndTwoToN(const int (&row)[N]) {
  std::array<int, N + 1> seen{};
  for (int entry : row) {
    if (entry < 0 || entry > static_cast<int>(N) || entry == 1) return false;
    if (seen[entry]++ != 0) return false;
  }
  return true;
}
static_assert(HoldsZeroAndTwoToN(kRow35));
static_assert(HoldsZeroAndTwoToN(kRow47));

template <size_t N>
constexpr auto LineShiftedLevels(const int (&row0)[N], double gain) {
  return LevelsOf<N, N>([&row0, gain](size_t r, size_t c) {
    const int entry = row0[(c + N - (6 * r) % N) % N];
    return SmallestPrinting([entry, gain](int v) {
      return (v + v * gain) / 255 * static_cast<double>(N) > entry || v > 250;
    });
  });
}
constexpr auto kLevels35 = LineShiftedLevels(kRow35, 0.05);
constexpr auto kLevels47 = LineShiftedLevels(kRow47, 0.15);

// Turned-screen cell: 4 x 4 repetitions of a 5 x 5 clustered-dot cell growing from its corner.
// A pixel prints when v / 255 * 254 exceeds the entry, or above 250.
// clang-format off
constexpr int kTurnedCellEntries[20][20] = {
    {0, 8, 67, 82, 20, 6, 14, 72, 75, 15, 1, 9, 67, 81, 20, 7, 15, 72, 73, 15},
    {22, 36, 101, 117, 48, 26, 41, 106, 110, 44, 22, 36, 101, 117, 49, 26, 41, 107, 108, 42},
    {83, 139, 184, 212, 170, 88, 146, 196, 202, 161, 84, 140, 186, 213, 169, 89, 147, 197, 199, 159},
    {96, 154, 224, 239, 176, 94, 151, 220, 250, 181, 97, 155, 226, 245, 177, 94, 152, 222, 247, 178},
    {32, 55, 123, 131, 60, 30, 53, 121, 134, 63, 33, 55, 125, 132, 60, 31, 53, 121, 133, 63},
    {4, 10, 71, 76, 15, 3, 9, 69, 80, 18, 5, 10, 71, 77, 16, 2, 8, 69, 78, 17},
    {24, 39, 105, 111, 45, 23, 38, 102, 115, 48, 25, 40, 105, 112, 44, 24, 38, 103, 114, 47},
    {87, 144, 191, 203, 164, 85, 141, 188, 209, 167, 88, 145, 193, 205, 165, 86, 140, 190, 207, 165},
    {92, 151, 217, 254, 184, 99, 159, 232, 235, 172, 91, 149, 215, 253, 181, 97, 156, 228, 236, 172},
    {29, 52, 119, 136, 67, 35, 57, 127, 128, 58, 28, 51, 118, 136, 64, 34, 56, 126, 129, 58},
    {2, 8, 68, 83, 20, 6, 12, 73, 74, 14, 0, 6, 66, 80, 19, 5, 11, 72, 73, 15},
    {23, 37, 102, 118, 50, 27, 42, 108, 109, 43, 21, 36, 100, 116, 48, 25, 40, 105, 110, 43},
    {85, 139, 188, 213, 170, 90, 148, 197, 200, 160, 82, 138, 185, 210, 169, 88, 146, 195, 200, 161},
    {97, 155, 227, 245, 177, 94, 153, 222, 247, 178, 95, 154, 225, 239, 176, 92, 151, 218, 249, 180},
    {32, 55, 124, 133, 61, 31, 53, 122, 133, 62, 31, 54, 122, 130, 59, 28, 52, 120, 134, 63},
    {5, 11, 71, 78, 16, 3, 10, 69, 78, 17, 3, 10, 70, 77, 15, 2, 8, 67, 80, 18},
    {26, 40, 105, 114, 46, 24, 38, 104, 113, 46, 24, 39, 104, 111, 44, 22, 38, 102, 115, 47},
    {88, 144, 195, 203, 166, 86, 142, 190, 207, 165, 87, 144, 190, 202, 162, 85, 139, 187, 209, 166},
    {91, 150, 215, 254, 182, 98, 157, 229, 237, 173, 92, 150, 216, 254, 182, 99, 159, 232, 235, 170},
    {28, 52, 119, 136, 64, 35, 56, 126, 129, 59, 29, 51, 119, 137, 65, 34, 56, 126, 127, 57},
};
// clang-format on
// Indexed by the turned coordinates rather than repeated, so stored without repetition.
constexpr auto kTurnedLevels = LevelsOf<20, 20, 20>([](size_t r, size_t c) {
  const int entry = kTurnedCellEntries[r][c];
  return SmallestPrinting([entry](int v) { return v / 255.0 * 254 > entry || v > 250; });
});

}  // namespace

const ThresholdScreen kFixedThreshold = ScreenOf<1, 1>(kFixedLevels);
const ThresholdScreen kClusteredTile = ScreenOf<100, 100>(kTileLevels);
const ThresholdScreen kBayer = ScreenOf<4, 4>(kBayerLevels);
const ThresholdScreen kLineShifted35 = ScreenOf<35, 35>(kLevels35);
const ThresholdScreen kLineShifted47 = ScreenOf<47, 47>(kLevels47);
const ThresholdScreen kTurnedCell = ScreenOf<20, 20>(kTurnedLevels);

}  // namespace halftone
