// Screening operations of the threshold-screen library: colour and plane screens, image turns,
// cell screens with tone carry, the sheared cell screen and the order matrix.
#include "halftone/halftoner.h"
#include "screen/screen.h"

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using Plane = std::vector<BYTE>;

// Buffers that TurnImage allocates are released with std::free, where unique_ptr's default deleter
// would call delete.
struct FreeDeleter {
  void operator()(BYTE* p) const { std::free(p); }
};

class Screens : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// --- Colour and plane screens ---------------------------------------------------------------

TEST_F(Screens, ColourDecisionSetsADotWhereTheInkReachesTheThreshold) {
  // Ink is 255 - value. A dot is written as 0 when the ink is at least the threshold, otherwise
  // the byte is 255.
  struct Case {
    BYTE value, threshold, expected;
  } cases[] = {
      {255, 0, 255},    // white stays blank whatever the threshold
      {255, 255, 255},  //
      {0, 255, 0},      // full ink reaches every threshold
      {100, 155, 0},    // ink 155 reaches 155
      {100, 156, 255},  // but not 156
  };
  for (const Case& c : cases) {
    const BYTE matrix[1] = {c.threshold};
    screen::ScreeningContext context = {};
    // A 1 x 1 matrix in each colour slot gives all channels the same threshold wherever the pixel
    // lies, so only the comparison is tested.
    for (auto& m : context.colorMatrices) m = {matrix, 1, 1};
    const BYTE source[3] = {c.value, c.value, c.value};
    BYTE destination[3] = {};
    ASSERT_EQ(screen::ScreenColorTurned(&context, 0, source, destination, 1, 1), 1);
    EXPECT_EQ(destination[0], c.expected) << int(c.value) << " / " << int(c.threshold);
    EXPECT_EQ(destination[2], c.expected);
  }
}

TEST_F(Screens, ColourTurnedScreensInTheFrameTurnedCounterClockwise) {
  // A matrix two wide and one high alternates along the turned rows, which are the source's
  // columns read upward: so the source's rows alternate.
  const BYTE matrix[2] = {0, 255};
  screen::ScreeningContext context = {};
  for (auto& m : context.colorMatrices) m = {matrix, 2, 1};
  constexpr int w = 3, h = 4;
  // Value 128 is ink 127, which reaches threshold 0 but not 255. The output therefore shows
  // directly which matrix element each pixel met: 0 in source row 0, 255 in row 1.
  const Plane source(w * h * 3, 128);
  Plane destination(source.size());
  ASSERT_EQ(screen::ScreenColorTurned(&context, 0, source.data(), destination.data(), h, w), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x)
      EXPECT_EQ(destination[y * w * 3 + x], y % 2 ? 255 : 0) << x << ", " << y;

  // One missing colour matrix is enough for the call to return 0, and so is a null context.
  context.colorMatrices[1].values = nullptr;
  EXPECT_EQ(screen::ScreenColorTurned(&context, 0, source.data(), destination.data(), h, w), 0);
  EXPECT_EQ(screen::ScreenColorTurned(nullptr, 0, source.data(), destination.data(), h, w), 0);
}

TEST_F(Screens, DatScreensTurnTheScreenedImageByAHalfTurn) {
  constexpr int w = 20, h = 18;
  Plane white(w * h * 3, 255);
  // The screen writes 0 or 255, so a byte left at 7 would reveal a pixel that was skipped.
  Plane destination(white.size(), 7);
  ASSERT_EQ(
      screen::ScreenColorWithDatScreens(nullptr, 0, white.data(), destination.data(), h, w, 0), 1);
  EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](BYTE b) { return b == 255; }));

  // Full ink sets a dot under every threshold, so one black pixel shows where it went.
  Plane one = white;
  const int x = 3, y = 5;
  std::fill_n(&one[(y * w + x) * 3], 3, 0);
  ASSERT_EQ(screen::ScreenColorWithDatScreens(nullptr, 0, one.data(), destination.data(), h, w, 0),
            1);
  for (int i = 0; i < w * h; ++i) {
    // Pixel (3, 5) of the 20 x 18 image must land at (16, 12), index 12 * 20 + 16 = 256. Unequal
    // sides make a mix-up of width and height visible.
    const bool turned = i == (h - 1 - y) * w + (w - 1 - x);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(destination[i * 3 + k], turned ? 0 : 255) << i;
  }

  const Plane black(white.size(), 0);
  ASSERT_EQ(
      screen::ScreenColorWithDatScreens(nullptr, 0, black.data(), destination.data(), h, w, 0), 1);
  EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](BYTE b) { return b == 0; }));
}

// The polarity is the reverse of the colour screens: 255 marks a set pixel here. The comparison is
// strict, so value 200 against threshold 200 stays 0, and value 0 is not set even by threshold 0.
TEST_F(Screens, PlaneThresholdSetsWhereTheThresholdIsBelowTheValue) {
  struct Case {
    BYTE value, threshold, expected;
  } cases[] = {{0, 0, 0}, {200, 255, 0}, {200, 199, 255}, {200, 200, 0}, {1, 0, 255}};
  for (const Case& c : cases) {
    const BYTE matrix[1] = {c.threshold};
    screen::ScreeningContext context = {};
    context.planeMatrix = {matrix, 1, 1};
    BYTE destination = 9;
    ASSERT_EQ(screen::ScreenPlaneThreshold(&context, 0, &c.value, &destination, 1, 1), 1);
    EXPECT_EQ(destination, c.expected) << int(c.value) << " / " << int(c.threshold);
  }
  // A zeroed context has no plane matrix. The call must return 0 and leave the destination at 9.
  screen::ScreeningContext empty = {};
  BYTE value = 1, destination = 9;
  EXPECT_EQ(screen::ScreenPlaneThreshold(&empty, 0, &value, &destination, 1, 1), 0);
  EXPECT_EQ(destination, 9);
}

// --- Image turns ------------------------------------------------------------------------------

// The 3 x 2 image   a b c
//                   d e f
const Plane kImage = {'a', 'b', 'c', 'd', 'e', 'f'};

TEST_F(Screens, TurnImageTurnsByEachKind) {
  // `pixels` lists the turned image row by row. In the counter-clockwise turn the right-hand
  // column c, f becomes the top row, giving cf, be, ad, and the sides swap to 2 x 3.
  struct Case {
    const char* name;
    INT32 kind;
    INT32 width, height;
    const char* pixels;
  } cases[] = {
      {"none", screen::kTurnNone, 3, 2, "abcdef"},
      {"quarter counter-clockwise", screen::kTurnQuarterCounterClockwise, 2, 3, "cfbead"},
      {"half", screen::kTurnHalf, 3, 2, "fedcba"},
      {"quarter clockwise", screen::kTurnQuarterClockwise, 2, 3, "daebfc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null holder asks TurnImage to allocate the result, which then belongs to the caller.
    BYTE* turned = nullptr;
    INT32 width = 0, height = 0;
    ASSERT_TRUE(
        screen::TurnImage(nullptr, kImage.data(), 3, 2, &turned, &width, &height, 8, c.kind));
    const std::unique_ptr<BYTE, FreeDeleter> owner(turned);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(std::string(turned, turned + 6), c.pixels);
  }
}

TEST_F(Screens, TurnImageBackAndForthRestoresTheImage) {
  Plane image(5 * 3 * 3);
  // The 45 bytes are all different, even though i * 7 wraps past 255 at the end, because 7 shares
  // no factor with 256. A misplaced byte therefore cannot go unnoticed.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 7);
  // Each pair of kinds adds up to 4, so the second turn must undo the first.
  const std::pair<INT32, INT32> pairs[] = {{1, 3}, {3, 1}, {2, 2}};
  for (const auto& [first, second] : pairs) {
    BYTE* once = nullptr;
    Plane twice(image.size());
    // A holder that already points to a buffer lends it: the result goes into `twice`, and no new
    // allocation may replace the pointer.
    BYTE* into = twice.data();
    INT32 w = 0, h = 0;
    ASSERT_TRUE(screen::TurnImage(nullptr, image.data(), 5, 3, &once, &w, &h, 24, first));
    const std::unique_ptr<BYTE, FreeDeleter> owner(once);
    // w and h hold the size after the first turn, 3 x 5 after a quarter turn, and receive the
    // final size.
    ASSERT_TRUE(screen::TurnImage(nullptr, once, w, h, &into, &w, &h, 24, second));
    EXPECT_EQ(into, twice.data()) << "a lent buffer is written, not replaced";
    EXPECT_EQ(w, 5);
    EXPECT_EQ(twice, image) << first << " then " << second;
  }
}

TEST_F(Screens, TurnImageRefusesBadArguments) {
  BYTE* holder = nullptr;
  INT32 w = 0, h = 0;
  // Each call spoils one argument of an otherwise good one: the bit depth 16, the kind 4, a width
  // of 0, a null holder and a null width pointer.
  EXPECT_FALSE(screen::TurnImage(nullptr, kImage.data(), 3, 2, &holder, &w, &h, 16, 0));
  EXPECT_FALSE(screen::TurnImage(nullptr, kImage.data(), 3, 2, &holder, &w, &h, 8, 4));
  EXPECT_FALSE(screen::TurnImage(nullptr, kImage.data(), 0, 2, &holder, &w, &h, 8, 0));
  EXPECT_FALSE(screen::TurnImage(nullptr, kImage.data(), 3, 2, nullptr, &w, &h, 8, 0));
  EXPECT_FALSE(screen::TurnImage(nullptr, kImage.data(), 3, 2, &holder, nullptr, &h, 8, 0));
  // After the refusals the outputs keep their initial values, so there is no buffer to free.
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(w, 0);
}

// --- Cell screens -----------------------------------------------------------------------------

struct Cell {
  // Row by row, width * height entries. An entry of 255 marks a place of the rectangle that is not
  // part of the cell.
  Plane orders;
  INT32 width = 0, height = 0, maximum = 0;
  // (rowX, rowY) leads from one copy to the next in a row of cells, (nextX, nextY) from one row of
  // cells to the next.
  INT32 rowX = 0, rowY = 0, nextX = 0, nextY = 0;
  // `centre` is the place within the cell that holds order 0, and `start` is where that place lies
  // in the plane for the first copy.
  screen::CellPoint centre{}, start{};
};

// Copies the allocated orders into the vector and frees them, so a Cell owns all it holds. The
// check is EXPECT because GoogleTest's fatal assertions work only in functions returning void.
Cell GetCell(int index) {
  Cell c;
  BYTE* orders = nullptr;
  EXPECT_EQ(screen::GetScreenCell(nullptr, index, 0, &orders, 0, &c.width, &c.height, &c.maximum,
                                  &c.rowX, &c.rowY, &c.nextX, &c.nextY, &c.centre, &c.start),
            1);
  c.orders.assign(orders, orders + c.width * c.height);
  std::free(orders);
  return c;
}

TEST_F(Screens, ScreenCellsCarryTwentyOrdersWithTheirGeometry) {
  struct Case {
    INT32 width, height;
    screen::CellPoint centre, start, rowStep, nextRowStep;
  } cases[] = {
      {5, 6, {2, 2}, {0, -1}, {-4, 2}, {2, 4}},
      {5, 6, {2, 3}, {0, 0}, {4, 2}, {-2, 4}},
      {6, 5, {2, 2}, {-1, 0}, {-2, 4}, {4, 2}},
  };
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    const Case& e = cases[index];
    const Cell c = GetCell(index);
    EXPECT_EQ(c.width, e.width);
    EXPECT_EQ(c.height, e.height);
    EXPECT_EQ(c.maximum, 19);
    EXPECT_EQ(std::pair(c.centre.x, c.centre.y), std::pair(e.centre.x, e.centre.y));
    EXPECT_EQ(std::pair(c.start.x, c.start.y), std::pair(e.start.x, e.start.y));
    EXPECT_EQ(std::pair(c.rowX, c.rowY), std::pair(e.rowStep.x, e.rowStep.y));
    EXPECT_EQ(std::pair(c.nextX, c.nextY), std::pair(e.nextRowStep.x, e.nextRowStep.y));
    std::multiset<int> orders(c.orders.begin(), c.orders.end());
    // The rectangle has 5 * 6 = 30 places; 20 orders leave 10 unused.
    EXPECT_EQ(orders.count(255), 10u);
    for (int o = 0; o < 20; ++o) EXPECT_EQ(orders.count(o), 1u) << o;
    EXPECT_EQ(c.orders[c.centre.y * c.width + c.centre.x], 0);

    // Copies at start - centre + a * rowStep + b * nextRowStep cover the plane once.
    std::map<std::pair<int, int>, int> covered;
    // The steps (-4, 2) and (2, 4) span |-4 * 4 - 2 * 2| = 20 pixels, as many as a cell has
    // orders, so copies can fit without gaps. Thirty steps each way reach well beyond the 20 x 20
    // window checked below.
    for (int a = -30; a <= 30; ++a) {
      for (int b = -30; b <= 30; ++b) {
        const int ox = c.start.x - c.centre.x + a * c.rowX + b * c.nextX;
        const int oy = c.start.y - c.centre.y + a * c.rowY + b * c.nextY;
        for (int r = 0; r < c.height; ++r)
          for (int k = 0; k < c.width; ++k)
            if (c.orders[r * c.width + k] != 255) ++covered[{ox + k, oy + r}];
      }
    }
    // A missing key reads as 0, so a gap fails just as an overlap does. The extra parentheses keep
    // the comma in the key from splitting the macro's arguments.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) EXPECT_EQ((covered[{x, y}]), 1) << x << ", " << y;
  }
  // Cell 1 is cell 0 mirrored top to bottom: row r of one equals row 5 - r of the other.
  const Cell zero = GetCell(0), one = GetCell(1);
  for (int r = 0; r < 6; ++r)
    EXPECT_TRUE(std::equal(&one.orders[r * 5], &one.orders[r * 5 + 5], &zero.orders[(5 - r) * 5]));
}

// The threshold is order * 255 / top order, unrounded: order 1 of 19 gives about 13.42. An order
// above the top one is held at 255.
TEST_F(Screens, CellThresholdScalesOrdersToTheTopOrder) {
  EXPECT_EQ(screen::CellThreshold(nullptr, 0, 19), 0);
  EXPECT_EQ(screen::CellThreshold(nullptr, 19, 19), 255);
  EXPECT_EQ(screen::CellThreshold(nullptr, 20, 19), 255);
  EXPECT_DOUBLE_EQ(screen::CellThreshold(nullptr, 1, 19), 255.0 / 19);
  EXPECT_EQ(screen::CellThreshold(nullptr, 0, 0), 0) << "no division by zero";
}

TEST_F(Screens, CellScreensSetEveryPixelBelowTheTopOrderForWhite) {
  constexpr int w = 40, h = 40;
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    const Plane black(w * h, 0), white(w * h, 255);
    Plane destination(w * h, 77);
    ASSERT_EQ(screen::ScreenPlaneWithCell(nullptr, index, black.data(), destination.data(), h, w),
              1);
    // Even order 0, with threshold 0, stays unset for black, because a value must exceed its
    // threshold.
    EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](BYTE b) { return b == 0; }));
    ASSERT_EQ(screen::ScreenPlaneWithCell(nullptr, index, white.data(), destination.data(), h, w),
              1);
    // One pixel in twenty has the top order, whose threshold 255 white does not exceed.
    EXPECT_EQ(std::count(destination.begin(), destination.end(), 0), w * h / 20);
    // Of the 1600 pixels, 80 have the top order and 1520 are set.
    EXPECT_EQ(std::count(destination.begin(), destination.end(), 255), w * h - w * h / 20);

    // The given-cell variant lays the same copies when handed the same geometry.
    const Cell c = GetCell(index);
    // The origin packs x into the low 32 bits and y into the high 32. Converting x to UINT32 first
    // stops a negative x from spreading its sign bits into y: cell 0 has origin (-2, -3), which
    // packs to 0xFFFFFFFDFFFFFFFE.
    const UINT64 origin = static_cast<UINT32>(c.start.x - c.centre.x) |
                          static_cast<UINT64>(static_cast<UINT32>(c.start.y - c.centre.y)) << 32;
    Plane given(w * h, 77);
    ASSERT_EQ(screen::ScreenPlaneWithGivenCell(nullptr, c.orders.data(), 19, c.width, c.height, 0,
                                               origin, c.rowX, c.rowY, c.nextX, c.nextY,
                                               white.data(), given.data(), h, w),
              1);
    // `destination` still holds the white result of the indexed call, and the two must agree at
    // every pixel.
    EXPECT_EQ(given, destination);
  }
}

TEST_F(Screens, CellScreensCarryWhatADotCannotShowOnToTheNextCopy) {
  constexpr int w = 40, h = 40;
  constexpr int copies = w * h / 20;
  for (int value : {10, 20, 100}) {
    SCOPED_TRACE(value);
    // Counts the orders that the value exceeds unaided: 1 for value 10, 2 for value 20 and 8 for
    // value 100, as order 7 stands at about 93.9 and order 8 at about 107.4.
    int belowValue = 0;
    for (int order = 0; order < 20; ++order)
      belowValue += value > screen::CellThreshold(nullptr, order, 19);
    const Plane grey(w * h, static_cast<BYTE>(value));
    Plane destination(w * h);
    ASSERT_EQ(screen::ScreenPlaneWithCell(nullptr, 0, grey.data(), destination.data(), h, w), 1);
    // Without the carry exactly the pixels whose threshold lies below the value would be set;
    // the carry sets at most one more in a copy.
    const auto set = std::count(destination.begin(), destination.end(), 255);
    // The strict lower bound proves that the carry set something. With 80 copies, value 100 must
    // set more than 640 and at most 720 pixels.
    EXPECT_GT(set, belowValue * copies);
    EXPECT_LE(set, (belowValue + 1) * copies);
  }
}

TEST_F(Screens, CellCopiesAreVisitedRowOfCellsByRowOfCells) {
  // A cell of two pixels, orders 0 and 1 of 2, laid along rows (row step (2, 0)) with rows of
  // cells one pixel apart. The carry leaving the first row of cells decides the second row.
  const BYTE cell[2] = {0, 1};
  const Plane source = {150, 150, 150, 150,  //
                        45,  45,  45,  45};
  Plane destination(8, 77);
  ASSERT_EQ(screen::ScreenPlaneWithGivenCell(nullptr, cell, 2, 2, 1, 0, 0, 2, 0, 0, 1,
                                             source.data(), destination.data(), 2, 4),
            1);
  // The thresholds are 0 and 127.5, so 150 sets both pixels of a copy, while 45 alone would set
  // only the first. The second pixel of the lower row is set by tone carried down from the upper
  // row of cells; in the last copy the carry no longer suffices. Visiting the copies in another
  // order could change this result.
  EXPECT_EQ(destination, (Plane{255, 255, 255, 255, 255, 255, 255, 0}));
}

TEST_F(Screens, CellScreensRefuseWhatTheyCannotLay) {
  const BYTE cell[1] = {0};
  const Plane source(4, 100);
  Plane destination(4, 77);
  // Only the top order and two of the steps vary. With rowY and nextX at 0, the area spanned is
  // rowX * nextY.
  const auto given = [&](INT32 maximum, INT32 rowX, INT32 nextY) {
    return screen::ScreenPlaneWithGivenCell(nullptr, cell, maximum, 1, 1, 0, 0, rowX, 0, 0, nextY,
                                            source.data(), destination.data(), 2, 2);
  };
  EXPECT_EQ(given(0, 1, 1), 0) << "a top order of 0";
  EXPECT_EQ(given(1, 0, 1), 0) << "steps that span no area";
  // The built-in cells have indices 0 to 2, so 3 is refused, as is a plane with no height.
  EXPECT_EQ(screen::ScreenPlaneWithCell(nullptr, 3, source.data(), destination.data(), 2, 2), 0);
  EXPECT_EQ(screen::ScreenPlaneWithCell(nullptr, 0, source.data(), destination.data(), 0, 2), 0);
  EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](BYTE b) { return b == 77; }));
}

// --- Sheared six-by-six cell screen -----------------------------------------------------------

// The values a screened plane holds; 77 marks the pixels on the seams of the sheared grid,
// which no visit reaches and which keep their content.
std::set<int> Outputs(const Plane& plane) {
  std::set<int> values(plane.begin(), plane.end());
  // This would also hide a 77 that was really written, so expected outputs must not contain 77.
  values.erase(77);
  return values;
}

TEST_F(Screens, ShearScreenMovesValuesByATenthOrToTheEnds) {
  constexpr int w = 30, h = 24;
  struct Case {
    BYTE value;
    std::set<int> outputsAC;  // pairs A and C
    std::set<int> outputsB;
  } cases[] = {
      {0, {0}, {0}},
      {255, {255}, {40, 255}},  // pair B: orders 34 and 35 rise by a tenth of 36
      // Orders 0..17 go to 255, 18..20 up a tenth, 21 down a tenth, 22..35 to 0.
      {20, {0, 18, 22, 255}, {0, 2, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.value));
    const Plane source(w * h, c.value);
    Plane a(w * h, 77), b(w * h, 77), cc(w * h, 77);
    // The destinations are passed as C, B, A, and the size as w, h, unlike the h, w of
    // ScreenPlaneWithCell. The expected return is 0 here although the planes are written, where
    // the other screens return 1.
    EXPECT_EQ(screen::ShearScreenThreePlanes(nullptr, source.data(), source.data(), source.data(),
                                             cc.data(), b.data(), a.data(), w, h),
              0);
    // Comparing sets demands that each listed value occurs somewhere and that no other value does,
    // but not how often it occurs.
    EXPECT_EQ(Outputs(a), c.outputsAC);
    EXPECT_EQ(Outputs(cc), c.outputsAC);
    EXPECT_EQ(Outputs(b), c.outputsB);
  }
}

TEST_F(Screens, ShearScreenSkipsPairsWithoutSource) {
  const Plane source(36, 200);
  Plane a(36, 77), b(36, 77), c(36, 77);
  EXPECT_EQ(screen::ShearScreenThreePlanes(nullptr, nullptr, nullptr, nullptr, c.data(), b.data(),
                                           a.data(), 6, 6),
            0);
  // Only the middle source is given, and it feeds b. A missing source is no error: the call still
  // returns 0 and leaves that pair's destination alone.
  EXPECT_EQ(screen::ShearScreenThreePlanes(nullptr, nullptr, source.data(), nullptr, c.data(),
                                           b.data(), a.data(), 6, 6),
            0);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](BYTE v) { return v == 77; }));
  EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](BYTE v) { return v == 77; }));
  // Only some change is required of b, since pixels on the seams keep their 77.
  EXPECT_FALSE(std::all_of(b.begin(), b.end(), [](BYTE v) { return v == 77; }));
}

// --- Order matrix -----------------------------------------------------------------------------

TEST_F(Screens, OrderMatrixHoldsEachOrderOnce) {
  screen::OrderRow matrix[64];
  ASSERT_EQ(screen::BuildOrderMatrix(nullptr, matrix, 2), matrix);
  // Each 2 x 2 quarter is four times {0, 2; 3, 1} plus that quarter's own entry of the same
  // pattern. The top right quarter adds 2: 0, 8, 12, 4 become 2, 10, 14, 6.
  const int rows[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(matrix[r][c], rows[r][c]);
  for (int level = 1; level <= 6; ++level) {
    ASSERT_EQ(screen::BuildOrderMatrix(nullptr, matrix, level), matrix);
    const int side = screen::PowerOfTwo(nullptr, 2, level);
    std::set<int> orders;
    for (int r = 0; r < side; ++r) orders.insert(matrix[r], matrix[r] + side);
    // At level 6 the side is 64, so there must be 4096 different orders with 4095 the largest. A
    // repeated order would make the set smaller.
    EXPECT_EQ(orders.size(), static_cast<size_t>(side * side)) << level;
    EXPECT_EQ(*orders.rbegin(), side * side - 1);
  }
  EXPECT_EQ(screen::PowerOfTwo(nullptr, 2, 1), 2);
  EXPECT_EQ(screen::PowerOfTwo(nullptr, 2, 6), 64);
}

TEST_F(Screens, OrderMatrixIsTheOrderOfTheHalftonersBayerScreen) {
  // The grey level at which each place of the halftoner's 4 x 4 Bayer tile first prints.
  constexpr int kBayerMethod = 4;
  int firstPrinting[4][4];
  // The levels fall, and each printing overwrites the stored one, so every place ends with the
  // lowest grey at which it prints 255.
  for (int v = 255; v >= 0; --v) {
    Plane grey(16, static_cast<BYTE>(v)), printed(16, 0);
    Halftoner().Halftone(kBayerMethod, grey.data(), printed.data(), 4, 4, 4);
    for (int i = 0; i < 16; ++i)
      if (printed[i] == 255) firstPrinting[i / 4][i % 4] = v;
  }
  screen::OrderRow matrix[64];
  screen::BuildOrderMatrix(nullptr, matrix, 2);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The rank of a place is the number of places with a lower level, 0 to 15. Two places with
      // equal levels would share a rank and fail, since the matrix holds each order once.
      int earlier = 0;
      for (const auto& row : firstPrinting)
        for (int level : row) earlier += level < firstPrinting[r][c];
      EXPECT_EQ(earlier, matrix[r][c]) << r << ", " << c;
    }
  }
}

TEST_F(Screens, OrderMatrixRefusesLevelsItCannotHold) {
  screen::OrderRow matrix[64] = {};
  // The marker shows whether a refused call wrote to the matrix.
  matrix[0][0] = 99;
  EXPECT_EQ(screen::BuildOrderMatrix(nullptr, matrix, 0), nullptr);
  // Level 7 would need a side of 128, but the matrix has 64 rows, enough for level 6 at most.
  EXPECT_EQ(screen::BuildOrderMatrix(nullptr, matrix, 7), nullptr);
  EXPECT_EQ(screen::ExpandOrderMatrix(nullptr, matrix, 6), 0);
  EXPECT_EQ(matrix[0][0], 99);
}

}  // namespace
