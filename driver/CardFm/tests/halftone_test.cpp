/*
 * Runs the halftoner on small planes in memory and checks which destination bytes become 0 or 255
 * and which stay as they were. HalftoneOnce is the common path: it prefills a destination with a
 * marker byte, makes one call on a new Halftoner and returns both the result flag and the bytes.
 * Flat planes check the end values and the share of dots, varied planes check the covered area,
 * and hand-worked planes check how error is passed on. The source is handed over writable because
 * error diffusion changes it, so tests that need the input again keep a copy or build a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "halftone/halftoner.h"
#include "winplat_testing/machine.h"

namespace {

// Destination bytes the halftoner must not write keep this value.
constexpr BYTE kUntouched = 0x5A;

// What one call left behind: its return value, and the destination, in which bytes nobody wrote
// still hold kUntouched.
struct Result {
  bool returned;
  std::vector<BYTE> destination;
};

// Runs one call on `source` (rows of sourceWidth) into a fresh destination of rows of
// destinationWidth, filled with kUntouched.
Result HalftoneOnce(INT32 method, std::vector<BYTE>& source, UINT32 lines, UINT32 destinationWidth,
                    UINT32 sourceWidth) {
  Result result{false, std::vector<BYTE>(size_t{lines} * destinationWidth, kUntouched)};
  // A new object for each call keeps anything a Halftoner might remember from reaching the next
  // result.
  Halftoner halftoner;
  result.returned = halftoner.Halftone(method, source.data(), result.destination.data(), lines,
                                       destinationWidth, sourceWidth);
  return result;
}

std::vector<BYTE> Uniform(UINT32 width, UINT32 lines, BYTE value) {
  return std::vector<BYTE>(size_t{width} * lines, value);
}

// A plane whose bytes cover 0..255 in no regular order.
std::vector<BYTE> Varied(UINT32 width, UINT32 lines) {
  std::vector<BYTE> plane(size_t{width} * lines);
  // 151 is odd, so its multiples run through all 256 byte values before repeating, and i / 7
  // breaks up that regularity. The plane begins 0, 151, 46 (302 - 256), and index 7 gives 1057 + 1
  // = 1058, which is 34 after masking.
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<BYTE>((i * 151 + i / 7) & 255);
  return plane;
}

// The fraction of bytes that are exactly 255. An untouched byte counts as no dot, so callers pass
// only the area the method covers. The plane must not be empty, since the division would be 0 / 0.
double DotShare(const std::vector<BYTE>& plane) {
  size_t dots = 0;
  for (BYTE b : plane) dots += b == 255;
  return static_cast<double>(dots) / static_cast<double>(plane.size());
}

class HalftonerTest : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// --- Uniform planes: what every method number makes of 0, 255 and other flat values. ---

enum class Covered { Whole, StuckiArea, Nothing };

// One flat input value and the single value expected back. With StuckiArea the last two rows and
// columns must stay untouched. With Nothing the whole destination must, and `expected` is not
// looked at.
struct UniformCase {
  const char* name;
  INT32 method;
  BYTE value;
  Covered covered;
  BYTE expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const UniformCase& c, std::ostream* os) {
  *os << c.name;
}

class UniformPlaneTest : public ::testing::TestWithParam<UniformCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_P(UniformPlaneTest, GivesOneValueOverTheCoveredArea) {
  const UniformCase& c = GetParam();
  // Neither width is a multiple of any screen's period.
  constexpr UINT32 kWidth = 53, kLines = 41;
  std::vector<BYTE> source = Uniform(kWidth, kLines, c.value);
  const Result r = HalftoneOnce(c.method, source, kLines, kWidth, kWidth);
  ASSERT_TRUE(r.returned);
  for (UINT32 y = 0; y < kLines; ++y) {
    for (UINT32 x = 0; x < kWidth; ++x) {
      // The margin is added to x and y rather than taken from the unsigned sizes, which could
      // wrap. On 53 x 41 the Stucki area is columns 0..50 and rows 0..38.
      const bool covered = c.covered == Covered::Whole ||
                           (c.covered == Covered::StuckiArea && x + 2 < kWidth && y + 2 < kLines);
      ASSERT_EQ(r.destination[y * kWidth + x], covered ? c.expected : kUntouched)
          << "x " << x << " y " << y;
    }
  }
}

// Besides black and white for each method that prints, the rows pin the edges: method 2 changes
// between 100 and 101, method 4 prints nothing at 15, and methods 5, 8 and 9 are already solid at
// 251. Methods 0 and 10 lie outside the numbered range and must act like method 3.
INSTANTIATE_TEST_SUITE_P(
    Methods, UniformPlaneTest,
    ::testing::Values(UniformCase{"ErrorDiffusionBlack", 1, 0, Covered::Whole, 0},
                      UniformCase{"ErrorDiffusionWhite", 1, 255, Covered::Whole, 255},
                      UniformCase{"ThresholdBlack", 2, 0, Covered::Whole, 0},
                      UniformCase{"ThresholdWhite", 2, 255, Covered::Whole, 255},
                      UniformCase{"ThresholdJustBelow", 2, 100, Covered::Whole, 0},
                      UniformCase{"ThresholdReached", 2, 101, Covered::Whole, 255},
                      UniformCase{"TileBlack", 3, 0, Covered::Whole, 0},
                      UniformCase{"TileWhite", 3, 255, Covered::Whole, 255},
                      UniformCase{"BayerBlack", 4, 0, Covered::Whole, 0},
                      UniformCase{"BayerWhite", 4, 255, Covered::Whole, 255},
                      UniformCase{"BayerBelowFirstLevel", 4, 15, Covered::Whole, 0},
                      UniformCase{"TurnedScreenBlack", 5, 0, Covered::Whole, 0},
                      UniformCase{"TurnedScreenWhite", 5, 255, Covered::Whole, 255},
                      UniformCase{"TurnedScreenAbove250", 5, 251, Covered::Whole, 255},
                      UniformCase{"StuckiBlack", 6, 0, Covered::StuckiArea, 0},
                      UniformCase{"StuckiWhite", 6, 255, Covered::StuckiArea, 255},
                      UniformCase{"NoneWritesNothing", 7, 255, Covered::Nothing, 0},
                      UniformCase{"Matrix35Black", 8, 0, Covered::Whole, 0},
                      UniformCase{"Matrix35White", 8, 255, Covered::Whole, 255},
                      UniformCase{"Matrix35Above250", 8, 251, Covered::Whole, 255},
                      UniformCase{"Matrix47Black", 9, 0, Covered::Whole, 0},
                      UniformCase{"Matrix47White", 9, 255, Covered::Whole, 255},
                      UniformCase{"Matrix47Above250", 9, 251, Covered::Whole, 255},
                      UniformCase{"ZeroRunsTheTileBlack", 0, 0, Covered::Whole, 0},
                      UniformCase{"ZeroRunsTheTileWhite", 0, 255, Covered::Whole, 255},
                      UniformCase{"TenRunsTheTileWhite", 10, 255, Covered::Whole, 255}),
    [](const ::testing::TestParamInfo<UniformCase>& p) { return std::string(p.param.name); });

// --- Mid-grey: the share of dots each method gives a flat grey. ---

struct DensityCase {
  // Becomes the last part of the test's name, so it may hold only letters and digits and must be
  // unique within the table.
  const char* name;
  INT32 method;
  BYTE value;
  UINT32 width, lines;
  double share;
  double tolerance;
};
void PrintTo(const DensityCase& c, std::ostream* os) {
  *os << c.name;
}

class DotDensityTest : public ::testing::TestWithParam<DensityCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_P(DotDensityTest, MatchesTheGrey) {
  const DensityCase& c = GetParam();
  std::vector<BYTE> source = Uniform(c.width, c.lines, c.value);
  const Result r = HalftoneOnce(c.method, source, c.lines, c.width, c.width);
  // Stucki leaves its last two rows and columns alone.
  const UINT32 margin = c.method == 6 ? 2 : 0;
  // Collects the covered pixels without the margin. Untouched bytes would otherwise thin out the
  // share: for 202 x 202 only 200 x 200 pixels are counted, and including the rest would lower a
  // share of 0.50 to about 0.49.
  std::vector<BYTE> area;
  for (UINT32 y = 0; y + margin < c.lines; ++y) {
    const auto row = r.destination.begin() + y * c.width;
    area.insert(area.end(), row, row + (c.width - margin));
  }
  // A tolerance of 0.0 demands the exact share. For BayerHalf that is 128 dots in 256 pixels, and
  // 0.5 has an exact double.
  EXPECT_NEAR(DotShare(area), c.share, c.tolerance);
}

// Error diffusion is held to the grey itself, value / 255. The screens are held to the number of
// their entries that print at that value, which can lie well away from it: 257 / 400 is 0.64 for a
// grey of 0.50.
INSTANTIATE_TEST_SUITE_P(
    Methods, DotDensityTest,
    ::testing::Values(
        DensityCase{"FloydSteinbergQuarter", 1, 64, 200, 200, 64.0 / 255, 0.005},
        DensityCase{"FloydSteinbergHalf", 1, 128, 200, 200, 128.0 / 255, 0.005},
        DensityCase{"FloydSteinbergThreeQuarters", 1, 192, 200, 200, 192.0 / 255, 0.005},
        DensityCase{"ThresholdAboveIsAllDots", 2, 128, 10, 10, 1.0, 0.0},
        DensityCase{"TileHalf", 3, 128, 100, 100, 0.5, 0.05},
        // Level 8: the eight entries below 8 print.
        DensityCase{"BayerHalf", 4, 128, 16, 16, 8.0 / 16, 0.0},
        // 257 of the cell's 400 entries lie below 128 / 255 * 254.
        DensityCase{"TurnedScreenFollowsItsCell", 5, 128, 200, 200, 257.0 / 400, 0.02},
        // Every share is truncated toward zero, so part of the error is lost and the dots
        // come out a little sparse.
        DensityCase{"StuckiQuarter", 6, 64, 202, 202, 64.0 / 255, 0.05},
        DensityCase{"StuckiHalf", 6, 128, 202, 202, 128.0 / 255, 0.05},
        // 128 * 1.05 / 255 * 35 = 18.4: entries 0 and 2..18 print, 18 of each 35.
        DensityCase{"Matrix35GainsTone", 8, 128, 70, 35, 18.0 / 35, 1e-9},
        // 128 * 1.15 / 255 * 47 = 27.1: entries 0 and 2..27 print, 27 of each 47.
        DensityCase{"Matrix47GainsTone", 9, 128, 94, 47, 27.0 / 47, 1e-9}),
    [](const ::testing::TestParamInfo<DensityCase>& p) { return std::string(p.param.name); });

// --- Threshold screens. ---

TEST_F(HalftonerTest, UnknownMethodNumbersRunTheTile) {
  constexpr UINT32 kWidth = 130, kLines = 110;
  // A varied plane makes the comparison depend on position and value together. The same source
  // goes through every call, so the test also relies on the tile leaving its input unchanged.
  std::vector<BYTE> source = Varied(kWidth, kLines);
  const Result tile = HalftoneOnce(3, source, kLines, kWidth, kWidth);
  // Just outside 1..9 on both sides, and the two ends of the integer range.
  for (INT32 method : {0, -1, 10, INT_MIN, INT_MAX}) {
    EXPECT_EQ(HalftoneOnce(method, source, kLines, kWidth, kWidth).destination, tile.destination)
        << "method " << method;
  }
}

TEST_F(HalftonerTest, BayerFirstLevelPrintsOnePixelPerBlock) {
  // 17 is level 1: only the table's 0 entry, at the top-left of each 4 x 4 block, prints.
  constexpr UINT32 kWidth = 10, kLines = 7;
  std::vector<BYTE> source = Uniform(kWidth, kLines, 17);
  const Result r = HalftoneOnce(4, source, kLines, kWidth, kWidth);
  // The size is no multiple of 4, so blocks cut off at the right and bottom are checked too. Dots
  // are due at x 0, 4, 8 and y 0, 4, six in all.
  for (UINT32 y = 0; y < kLines; ++y) {
    for (UINT32 x = 0; x < kWidth; ++x) {
      EXPECT_EQ(r.destination[y * kWidth + x], x % 4 == 0 && y % 4 == 0 ? 255 : 0)
          << "x " << x << " y " << y;
    }
  }
}

TEST_F(HalftonerTest, ScreensDecideEachPixelByItsOwnValue) {
  // One white pixel on black: every screen prints exactly that pixel.
  constexpr UINT32 kWidth = 23, kLines = 11, kX = 13, kY = 7;
  // Methods 1 and 6 are left out because they pass error on to neighbouring pixels, and 7 because
  // it writes nothing.
  for (INT32 method : {2, 3, 4, 5, 8, 9}) {
    std::vector<BYTE> source = Uniform(kWidth, kLines, 0);
    source[kY * kWidth + kX] = 255;
    const Result r = HalftoneOnce(method, source, kLines, kWidth, kWidth);
    std::vector<BYTE> expected(size_t{kWidth} * kLines, 0);
    expected[kY * kWidth + kX] = 255;
    EXPECT_EQ(r.destination, expected) << "method " << method;
  }
}

// A cell's threshold is the lowest grey that prints it. The first repetition must match exactly: a
// dot at the threshold and none one below it. All repetitions must print at threshold + 4 and none
// at threshold - 5, so a cell of 94 prints everywhere at 98 and nowhere at 89.
TEST_F(HalftonerTest, TileRepetitionsStayWithinFourLevelsOfTheFirst) {
  // Cells of the first repetition with their published thresholds: the dot centres, the
  // lightest and darkest corners of the cell.
  struct Cell {
    UINT32 row, col;
    int threshold;
  };
  constexpr Cell kCells[] = {{0, 0, 1},   {5, 5, 5},  {5, 0, 255},
                             {0, 5, 254}, {3, 3, 94}, {9, 9, 31}};
  constexpr UINT32 kSize = 100;
  // Halftones a flat plane of the value and picks the same cell out of every 10 x 10 repetition.
  // That gives 100 flags on the 100 x 100 plane, row by row.
  auto printsAt = [](BYTE value, UINT32 row, UINT32 col) {
    std::vector<BYTE> source = Uniform(kSize, kSize, value);
    const Result r = HalftoneOnce(3, source, kSize, kSize, kSize);
    std::vector<bool> prints;
    for (UINT32 y = row; y < kSize; y += 10) {
      for (UINT32 x = col; x < kSize; x += 10)
        prints.push_back(r.destination[y * kSize + x] == 255);
    }
    return prints;  // the first entry is the first repetition
  };
  for (const Cell& cell : kCells) {
    SCOPED_TRACE(testing::Message() << "cell " << cell.row << "," << cell.col);
    EXPECT_TRUE(printsAt(static_cast<BYTE>(cell.threshold), cell.row, cell.col)[0]);
    // For the cell with threshold 1, one below is a black plane, which TileBlack already covers.
    if (cell.threshold > 1) {
      EXPECT_FALSE(printsAt(static_cast<BYTE>(cell.threshold - 1), cell.row, cell.col)[0]);
    }
    // The value is capped before the cast: 255 + 4 = 259 would become 3 as a byte and ask for dots
    // on an almost black plane.
    for (bool p :
         printsAt(static_cast<BYTE>(std::min(cell.threshold + 4, 255)), cell.row, cell.col)) {
      EXPECT_TRUE(p);
    }
    // Keeps the lower value above zero. Threshold 1 would give -4, which is 252 as a byte, and
    // threshold 5 would only give black.
    if (cell.threshold > 5) {
      for (bool p : printsAt(static_cast<BYTE>(cell.threshold - 5), cell.row, cell.col))
        EXPECT_FALSE(p);
    }
  }
}

// Row y must equal row 0 moved right by 6 * y places, modulo the period. The grey of 128 prints
// about half of each row, so a wrong shift shows up. Rows run over two periods to check that the
// pattern repeats downward as well.
TEST_F(HalftonerTest, LineShiftedMatricesShiftEachRowBySix) {
  for (const auto& [method, period] : {std::pair{8, 35u}, std::pair{9, 47u}}) {
    std::vector<BYTE> source = Uniform(period, 2 * period, 128);
    const Result r = HalftoneOnce(method, source, 2 * period, period, period);
    for (UINT32 y = 0; y < 2 * period; ++y) {
      for (UINT32 x = 0; x < period; ++x) {
        // The period is added before the subtraction because the values are unsigned. With period
        // 35, pixel x 0 of row 1 compares with column 29 of row 0, and row 6 is shifted by 36 % 35
        // = 1.
        const UINT32 shifted = (x + period - (6 * y) % period) % period;
        ASSERT_EQ(r.destination[y * period + x], r.destination[shifted])
            << "method " << method << " x " << x << " y " << y;
      }
    }
  }
}

// --- Floyd-Steinberg, worked by hand. ---

struct DiffusionCase {
  const char* name;
  UINT32 width, lines;
  std::vector<BYTE> source;
  std::vector<BYTE> expected;
  std::vector<BYTE> sourceAfter;
};
void PrintTo(const DiffusionCase& c, std::ostream* os) {
  *os << c.name;
}

class FloydSteinbergTest : public ::testing::TestWithParam<DiffusionCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// Checks the dots and the changed source together, since two different error splits can still give
// the same dots.
TEST_P(FloydSteinbergTest, CarriesTheErrorInTheSource) {
  const DiffusionCase& c = GetParam();
  // A sentinel row after the plane: the last line's shares downward are dropped.
  std::vector<BYTE> source = c.source;
  source.insert(source.end(), c.width, kUntouched);
  const Result r = HalftoneOnce(1, source, c.lines, c.width, c.width);
  EXPECT_EQ(r.destination, c.expected);
  std::vector<BYTE> sourceAfter = c.sourceAfter;
  sourceAfter.insert(sourceAfter.end(), c.width, kUntouched);
  // The marker row must come back unchanged as well, which shows that nothing was written below
  // the last line.
  EXPECT_EQ(source, sourceAfter);
}

// In the 2 x 2 case the last pixel collects three shares: 70 + 6 from (0,0), + 29 from (1,0), + 47
// from (0,1) = 152. In ThresholdAndClamp the second pixel would reach 250 + 56 = 306 and is held
// at 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloydSteinbergTest,
    ::testing::Values(
        // 0: e 100 -> right +43; 1: 143 prints, e -112 -> right -49.
        DiffusionCase{"OneLineGoesRightOnly", 3, 1, {100, 100, 100}, {0, 255, 0}, {100, 143, 51}},
        // e -55: 7e/16 = -24.06 truncates toward zero to -24.
        DiffusionCase{"NegativeSharesTruncateTowardZero", 2, 1, {200, 100}, {255, 0}, {200, 76}},
        // 128 stays 0 (threshold is above 128) and passes 56 on, which clamps at 255.
        DiffusionCase{"ThresholdAndClamp", 2, 1, {128, 250}, {0, 255}, {128, 255}},
        // (0,0) e 100: right +43, below +31, below-right +6; (1,0) e 93: below-left +17,
        // below +29; (0,1) e 108: right +47; (1,1) 152 prints.
        DiffusionCase{
            "SharesReachTheNextRow", 2, 2, {100, 50, 60, 70}, {0, 0, 0, 255}, {100, 93, 108, 152}}),
    [](const ::testing::TestParamInfo<DiffusionCase>& p) { return std::string(p.param.name); });

// --- Stucki. ---

TEST_F(HalftonerTest, StuckiNeedsThreeLinesAndColumns) {
  // Too narrow, too low, and both at once. The call still succeeds, it just has no pixel to
  // decide. With 1 x 1, an unsigned size minus 2 would wrap to 4294967295, so this case also
  // guards the loop limits.
  for (const auto& [width, lines] : {std::pair{2u, 9u}, std::pair{9u, 2u}, std::pair{1u, 1u}}) {
    std::vector<BYTE> source = Varied(width, lines);
    const Result r = HalftoneOnce(6, source, lines, width, width);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.destination, std::vector<BYTE>(size_t{width} * lines, kUntouched))
        << width << " x " << lines;
  }
}

TEST_F(HalftonerTest, StuckiThresholdsOnItsOwnScale) {
  // On 3 x 3 only (0, 0) is thresholded: 128 scales to 72 (no dot), 129 to 73 (a dot).
  for (const auto& [value, expected] :
       {std::pair{BYTE{128}, BYTE{0}}, std::pair{BYTE{129}, BYTE{255}}}) {
    // The source is rebuilt for each value, so error left in it by one run cannot shift the next.
    std::vector<BYTE> source = Uniform(3, 3, value);
    const Result r = HalftoneOnce(6, source, 3, 3, 3);
    std::vector<BYTE> want(9, kUntouched);
    want[0] = expected;
    EXPECT_EQ(r.destination, want) << "value " << int{value};
  }
  // 4 x 3: (0, 0) at 73 prints and passes -71 * 8 / 42 = -13.5 right: (1, 0) gets 59, no dot.
  std::vector<BYTE> source = Uniform(4, 3, 129);
  // One more column makes (1, 0) a thresholded pixel. Without the error passed from (0, 0) it
  // would hold the same 73 and print, so its 0 proves that the share arrived.
  const Result r = HalftoneOnce(6, source, 3, 4, 4);
  EXPECT_EQ(r.destination[0], 255);
  EXPECT_EQ(r.destination[1], 0);
  // Index 2 lies in the last two columns and index 4 starts row 1, which is in the last two rows.
  // Both belong to the margin.
  EXPECT_EQ(r.destination[2], kUntouched);
  EXPECT_EQ(r.destination[4], kUntouched);
}

// --- Every method: the covered area. ---

struct WidthCase {
  const char* name;
  UINT32 destinationWidth, sourceWidth;
};
void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.name;
}

// Each parameter pairs a method number with a pair of widths.
class CoveredAreaTest : public ::testing::TestWithParam<std::tuple<INT32, WidthCase>> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// Each row is processed over the smaller of the two widths, while each plane keeps its own width
// as the distance between rows. The test runs the uneven call, then the covered columns alone as a
// tight plane, and expects the same dots from both. With 27 destination and 41 source columns, w
// is 27 and source columns 27..40 must play no part.
TEST_P(CoveredAreaTest, IsTheNarrowerWidth) {
  const INT32 method = std::get<0>(GetParam());
  const WidthCase& c = std::get<1>(GetParam());
  constexpr UINT32 kLines = 29;
  const UINT32 w = std::min(c.destinationWidth, c.sourceWidth);
  std::vector<BYTE> source = Varied(c.sourceWidth, kLines);
  // Copied before the call, because diffusion writes error into the source and the narrow plane
  // must start from the same input.
  const std::vector<BYTE> original = source;
  const Result r = HalftoneOnce(method, source, kLines, c.destinationWidth, c.sourceWidth);

  // The same call on the covered columns alone.
  std::vector<BYTE> narrow;
  for (UINT32 y = 0; y < kLines; ++y) {
    narrow.insert(narrow.end(), original.begin() + y * c.sourceWidth,
                  original.begin() + y * c.sourceWidth + w);
  }
  const Result alone = HalftoneOnce(method, narrow, kLines, w, w);

  for (UINT32 y = 0; y < kLines; ++y) {
    for (UINT32 x = 0; x < c.destinationWidth; ++x) {
      // The planes are indexed by different widths: w for the narrow run and destinationWidth for
      // the full one. Columns from w on must still hold the marker.
      const BYTE expected = x < w ? alone.destination[y * w + x] : kUntouched;
      ASSERT_EQ(r.destination[y * c.destinationWidth + x], expected) << "x " << x << " y " << y;
      // Leaves out the pixels where both runs hold the marker: everything for method 7 and
      // Stucki's margin.
      if (x < w && method != 7 && !(method == 6 && (x + 2 >= w || y + 2 >= kLines))) {
        ASSERT_TRUE(expected == 0 || expected == 255) << "x " << x << " y " << y;
      }
    }
    // Source columns past the covered ones are neither read nor written.
    for (UINT32 x = w; x < c.sourceWidth; ++x) {
      ASSERT_EQ(source[y * c.sourceWidth + x], original[y * c.sourceWidth + x]);
    }
  }
}

// The end of Range is exclusive, so this covers methods 1 to 9, each with three width pairs: 27
// tests.
INSTANTIATE_TEST_SUITE_P(Methods, CoveredAreaTest,
                         ::testing::Combine(::testing::Range(1, 10),
                                            ::testing::Values(WidthCase{"WiderSource", 27, 41},
                                                              WidthCase{"NarrowerSource", 41, 27},
                                                              WidthCase{"EqualWidths", 33, 33})),
                         [](const ::testing::TestParamInfo<std::tuple<INT32, WidthCase>>& p) {
                           // Gives names such as "Method1WiderSource", which stay unique because
                           // they combine both parameters.
                           return "Method" + std::to_string(std::get<0>(p.param)) +
                                  std::get<1>(p.param).name;
                         });

// Sets each size to zero in turn. Without lines or destination width the destination is empty.
// Without source width it has 64 bytes, and all must keep the marker. The source must survive all
// three calls.
TEST_F(HalftonerTest, NoLinesOrNoWidthWritesNothing) {
  for (INT32 method = 1; method <= 9; ++method) {
    std::vector<BYTE> source = Varied(8, 8);
    const std::vector<BYTE> original = source;
    EXPECT_EQ(HalftoneOnce(method, source, 0, 8, 8).destination, std::vector<BYTE>());
    EXPECT_EQ(HalftoneOnce(method, source, 8, 0, 8).destination, std::vector<BYTE>());
    EXPECT_EQ(HalftoneOnce(method, source, 8, 8, 0).destination, std::vector<BYTE>(64, kUntouched));
    EXPECT_EQ(source, original) << "method " << method;
  }
}

}  // namespace
