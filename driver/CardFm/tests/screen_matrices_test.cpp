// The threshold-matrix providers: line screens, built-in level screens, banks, the screen set
// read from the resources, and the holder rules they share.
#include "screen_matrix_helpers.h"

#include <afxwin.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <map>
#include <string>

namespace {

using screen_test::Matrix;

class ScreenMatrices : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// The line providers have no maximum; wrap them into the common provider form.
int SmallLines(screen::ScreeningContext* c, INT32 index, INT32 r, BYTE** holder, INT32 capacity,
               INT32* width, INT32* height, INT32*) {
  return screen::BuildLineMatrixSmall(c, index, r, holder, capacity, width, height);
}
int LargeLines(screen::ScreeningContext* c, INT32 index, INT32 r, BYTE** holder, INT32 capacity,
               INT32* width, INT32* height, INT32*) {
  return screen::BuildLineMatrixLarge(c, index, r, holder, capacity, width, height);
}
// The six trailing out-pointers are passed as null. The frame tests expect success this way, so
// GetScreenCell has to accept them as optional.
int Cells(screen::ScreeningContext* c, INT32 index, INT32 r, BYTE** holder, INT32 capacity,
          INT32* width, INT32* height, INT32* maximum) {
  return screen::GetScreenCell(c, index, r, holder, capacity, width, height, maximum, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr);
}

struct LineCase {
  const char* name;
  screen_test::Provider provider;
  int index;
  int side;
  // With side 10 and 20 values, each value fills 100 / 20 = 5 cells.
  std::vector<int> values;             // the values the matrix holds, each equally often
  std::vector<std::vector<int>> rows;  // its first rows, where stated
};

std::vector<int> Orders(int count) {
  std::vector<int> v(count);
  for (int i = 0; i < count; ++i) v[i] = i;
  return v;
}

// Steps of 63 from 0 to 4 * 63 = 252: these matrices hold grey levels, where the others hold the
// orders 0, 1, 2 and so on.
const std::vector<int> kLevels5 = {0, 63, 126, 189, 252};
// Each row is the one above moved left by one, so the value at (x, y) is 252 - 63 * ((x + y) % 5).
// At (4, 1) the sum wraps to 0 and gives 252 again.
const std::vector<std::vector<int>> kLevelRows5 = {{252, 189, 126, 63, 0},
                                                   {189, 126, 63, 0, 252},
                                                   {126, 63, 0, 252, 189},
                                                   {63, 0, 252, 189, 126},
                                                   {0, 252, 189, 126, 63}};

TEST_F(ScreenMatrices, LineMatricesHoldTheirOrdersOrLevels) {
  const LineCase cases[] = {
      {"small 0",
       SmallLines,
       0,
       13,
       Orders(13),
       {{1, 10, 7, 0, 8, 9, 2, 5, 11, 4, 3, 12, 6}, {3, 12, 6, 1, 10, 7, 0, 8, 9, 2, 5, 11, 4}}},
      {"small 1", SmallLines, 1, 9, Orders(9), {}},
      {"small 2", SmallLines, 2, 9, Orders(9), {}},
      {"small 3", SmallLines, 3, 5, kLevels5, kLevelRows5},
      {"large 0", LargeLines, 0, 26, Orders(26), {}},
      {"large 1", LargeLines, 1, 10, Orders(20), {}},
      {"large 2", LargeLines, 2, 10, Orders(20), {}},
      {"large 3", LargeLines, 3, 5, kLevels5, kLevelRows5},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix m = screen_test::Provide(c.provider, c.index);
    ASSERT_EQ(m.width, c.side);
    ASSERT_EQ(m.height, c.side);
    std::map<int, int> count;
    for (BYTE v : m.values) ++count[v];
    // The number of different values is compared first. Together with the count of each expected
    // value below, this rules out a stray value in the matrix.
    ASSERT_EQ(count.size(), c.values.size());
    for (int v : c.values)
      EXPECT_EQ(count[v], c.side * c.side / static_cast<int>(c.values.size())) << v;
    // A case without stated rows skips this loop and is checked by its counts alone.
    for (size_t y = 0; y < c.rows.size(); ++y)
      EXPECT_EQ(m.Row(static_cast<int>(y), c.side), c.rows[y]);
  }
}

// Equal counts alone would still allow a value twice in one row. Here 13 different values in 13
// cells mean that each row and each column holds every order from 0 to 12 once.
TEST_F(ScreenMatrices, SmallLineMatrixZeroIsALatinSquare) {
  const Matrix m = screen_test::Provide(SmallLines, 0);
  for (int i = 0; i < 13; ++i) {
    std::set<int> row, column;
    for (int j = 0; j < 13; ++j) row.insert(m.At(j, i)), column.insert(m.At(i, j));
    EXPECT_EQ(row.size(), 13u) << "row " << i;
    EXPECT_EQ(column.size(), 13u) << "column " << i;
  }
}

// One row per provider that allocates: how a holder, its capacity and the out-pointers are
// treated.
struct FrameCase {
  const char* name;
  screen_test::Provider provider;
  int index;
  int width;
  int height;
  // False for the line providers, whose wrappers ignore the maximum pointer: a null there is no
  // error for them, so that check is skipped.
  bool hasMaximum;
};

// The screen cell is the one entry whose width and height differ, so it is the one that would
// reveal swapped sides.
const FrameCase kFrameCases[] = {
    {"line small", SmallLines, 0, 13, 13, false},
    {"line large", LargeLines, 1, 10, 10, false},
    {"threshold 40", screen::BuildThresholdMatrix40, 1, 40, 40, true},
    {"threshold 60", screen::BuildThresholdMatrix60, 2, 60, 60, true},
    {"dat screen", screen::LoadDatScreen, 0, 16, 16, true},
    {"screen cell", Cells, 0, 5, 6, true},
};

TEST_F(ScreenMatrices, NullOutPointersGiveZeroAndWriteNothing) {
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.name);
    BYTE* holder = nullptr;
    // No provider gives a size or maximum of -7, so a changed value shows that a refused call
    // wrote through the pointer.
    INT32 width = -7, height = -7, maximum = -7;
    EXPECT_EQ(c.provider(nullptr, c.index, 0, nullptr, 0, &width, &height, &maximum), 0);
    EXPECT_EQ(c.provider(nullptr, c.index, 0, &holder, 0, nullptr, &height, &maximum), 0);
    EXPECT_EQ(c.provider(nullptr, c.index, 0, &holder, 0, &width, nullptr, &maximum), 0);
    if (c.hasMaximum) {
      EXPECT_EQ(c.provider(nullptr, c.index, 0, &holder, 0, &width, &height, nullptr), 0);
    }
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
    // All pointers are valid in this call, which leaves the index as the only reason for the
    // refusal.
    EXPECT_EQ(c.provider(nullptr, 99, 0, &holder, 0, &width, &height, &maximum), 0) << "index 99";
    EXPECT_EQ(width, -7);
  }
}

TEST_F(ScreenMatrices, ALentBufferIsNeverWrittenButSaysTheSizeNeeded) {
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.name);
    const INT32 size = c.width * c.height;
    // The 0xAB pattern makes a write into the lent buffer visible at the end of the loop.
    std::vector<BYTE> lent(size, 0xAB);
    BYTE* holder = lent.data();
    INT32 width = 0, height = 0, maximum = 0;
    // Too small: refused once the size is known.
    EXPECT_EQ(c.provider(nullptr, c.index, 0, &holder, size - 1, &width, &height, &maximum), 0);
    EXPECT_EQ(holder, lent.data());
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // Large enough: a new buffer all the same, and the lent one stays the caller's.
    ASSERT_EQ(c.provider(nullptr, c.index, 0, &holder, size, &width, &height, &maximum), 1);
    EXPECT_NE(holder, lent.data());
    if (c.hasMaximum) {
      // The screen cell counts up to 19; the other providers with a maximum report the full byte
      // range.
      EXPECT_EQ(maximum, c.provider == Cells ? 19 : 255);
    }
    // The holder now points to the provider's own allocation, which passes to the caller and is
    // released with free. The lent vector still frees itself.
    std::free(holder);
    EXPECT_TRUE(std::all_of(lent.begin(), lent.end(), [](BYTE b) { return b == 0xAB; }));
  }
}

TEST_F(ScreenMatrices, BanksHoldZerosAndFillOnlyALargeEnoughBuffer) {
  for (INT32 bank = 0; bank < 3; ++bank) {
    // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would never end.
    for (int entry = 0; entry < 256; ++entry) {
      BYTE* holder = nullptr;
      INT32 width = 0, height = 0;
      ASSERT_EQ(screen::GetBankThresholdMatrix(nullptr, bank, 0, &holder, 0, &width, &height,
                                               static_cast<BYTE>(entry)),
                1);
      ASSERT_EQ(width, 40);
      ASSERT_EQ(height, 40);
      // 1600 is 40 x 40, one byte per cell. With no buffer lent, the provider allocates one, and
      // each pass has to free it.
      ASSERT_TRUE(std::all_of(holder, holder + 1600, [](BYTE b) { return b == 0; }));
      std::free(holder);
    }
  }
  // This provider differs from those in the frame table: given enough room it writes into the lent
  // buffer and leaves the holder pointing there, so there is nothing to free afterwards.
  std::vector<BYTE> lent(1600, 0xAB);
  BYTE* holder = lent.data();
  INT32 width = 0, height = 0;
  EXPECT_EQ(screen::GetBankThresholdMatrix(nullptr, 1, 0, &holder, 1599, &width, &height, 7), 0);
  EXPECT_EQ(lent[0], 0xAB);
  EXPECT_EQ(screen::GetBankThresholdMatrix(nullptr, 1, 0, &holder, 1600, &width, &height, 7), 1);
  EXPECT_EQ(holder, lent.data());
  EXPECT_TRUE(std::all_of(lent.begin(), lent.end(), [](BYTE b) { return b == 0; }));
  // Banks run from 0 to 2. The buffer is large enough here, so only the bank number can cause the
  // refusal.
  EXPECT_EQ(screen::GetBankThresholdMatrix(nullptr, 3, 0, &holder, 1600, &width, &height, 7), 0);
}

// The built-in level screens: each row states its range, count of levels, first rows and the
// lattices along which it repeats.
struct Repeat {
  // A step of (dx, dy) from a cell may change its value by at most within, so a repeat is close
  // but need not be exact.
  int dx, dy, within;
};

struct BuiltInCase {
  const char* name;
  screen_test::Provider provider;
  int index;
  int side;
  int lowest, highest, distinct;  // distinct 0: not stated
  // The first 20 values of the first rows, not whole rows of 40 or 60.
  std::vector<std::vector<int>> rows;
  std::vector<Repeat> dotLattice;  // the two basis vectors of the dots
  // Longer steps, each a sum of whole dot vectors. For A, (12, 4) is (8, -4) + (4, 8), and (20, 0)
  // is twice the first plus the second. Their bounds are tighter than those of the dots: 3 and 6
  // against 7.
  std::vector<Repeat> repeats;
  double neighbourDifference;  // about, across and down
};

const BuiltInCase kBuiltIns[] = {
    {"A",
     screen::BuildThresholdMatrix40,
     0,
     40,
     1,
     255,
     230,
     {{1, 28, 131, 198, 125, 88, 110, 213, 157, 44, 9, 36, 142, 197, 123, 91, 114, 218, 146, 38},
      {9, 46, 159, 238, 176, 58, 20, 68, 106, 84, 17, 54, 171, 245, 181, 60, 23, 70, 97, 76}},
     {{8, -4, 7}, {4, 8, 7}},
     {{12, 4, 3}, {-4, 12, 3}, {20, 0, 6}, {0, 20, 6}},
     56},
    {"B from row 2",
     screen::BuildThresholdMatrix40,
     1,
     40,
     0,
     254,
     228,
     {{221, 71, 32, 51, 89, 59, 39, 78, 195, 243, 207, 64, 26, 45, 93, 61, 43, 82, 202, 233}},
     {{8, -4, 7}, {4, 8, 7}},
     {{12, 4, 3}, {-4, 12, 3}, {20, 0, 6}, {0, 20, 6}},
     56},
    {"C",
     screen::BuildThresholdMatrix40,
     2,
     40,
     1,
     255,
     229,
     {{1, 10, 119, 185, 155, 105, 137, 163, 114, 23, 6, 14, 126, 176, 147, 100, 141, 169, 109, 19}},
     {{8, 4, 7}, {4, -8, 7}},
     {{4, 12, 2}, {-12, 4, 2}},
     56},
    {"60 index 0",
     screen::BuildThresholdMatrix60,
     0,
     60,
     1,
     255,
     239,
     {{2, 57, 159, 28, 108, 255, 140, 53, 202, 83, 8, 63, 166, 32, 113, 239, 137, 48, 195, 75}},
     {{8, 4, 5}, {-4, 8, 5}},
     {{20, 0, 4}, {0, 20, 6}},
     80},
    {"60 index 1",
     screen::BuildThresholdMatrix60,
     1,
     60,
     1,
     254,
     0,
     {{76, 145, 245, 185, 63, 106, 47, 11, 28, 124, 80, 152, 236, 177, 58, 100, 53, 17, 34, 120}},
     {{8, 4, 5}, {-4, 8, 5}},
     {},
     80},
    {"60 index 2",
     screen::BuildThresholdMatrix60,
     2,
     60,
     1,
     254,
     0,
     {{1, 19, 138, 93, 166, 212, 190, 67, 109, 41, 7, 22, 136, 89, 160, 224, 204, 74, 117, 37}},
     {{4, 8, 5}, {-8, 4, 5}},
     {},
     80},
};

TEST_F(ScreenMatrices, BuiltInScreensHaveTheirStatedProperties) {
  for (const BuiltInCase& c : kBuiltIns) {
    SCOPED_TRACE(c.name);
    const Matrix m = screen_test::Provide(c.provider, c.index);
    ASSERT_EQ(m.width, c.side);
    ASSERT_EQ(m.height, c.side);
    EXPECT_EQ(m.maximum, 255);
    EXPECT_EQ(m.Min(), c.lowest);
    EXPECT_EQ(m.Max(), c.highest);
    // Zero marks a count that the table leaves open, so it must not be compared.
    if (c.distinct) {
      EXPECT_EQ(m.Distinct(), c.distinct);
    }
    for (size_t y = 0; y < c.rows.size(); ++y)
      EXPECT_EQ(m.Row(static_cast<int>(y), 20), c.rows[y]) << "row " << y;
    for (const std::vector<Repeat>* list : {&c.dotLattice, &c.repeats})
      for (const Repeat& r : *list)
        EXPECT_LE(screen_test::LargestChange(m, r.dx, r.dy), r.within) << r.dx << ", " << r.dy;

    // The two lowest levels take one pixel of every dot, all in the same place of their dot.
    const Repeat a = c.dotLattice[0], b = c.dotLattice[1];
    // The area spanned by the two dot vectors. For A it is |8 * 8 - (-4) * 4| = 80 pixels; the
    // absolute value is needed because C's vectors come in the other order and give -80.
    const int pixelsPerDot = std::abs(a.dx * b.dy - a.dy * b.dx);
    std::vector<std::pair<int, int>> lowest;
    for (int y = 0; y < c.side; ++y)
      for (int x = 0; x < c.side; ++x)
        if (m.At(x, y) <= c.lowest + 1) lowest.push_back({x, y});
    // One pixel per dot: 1600 / 80 = 20 for side 40 and 3600 / 80 = 45 for side 60.
    EXPECT_EQ(static_cast<int>(lowest.size()), c.side * c.side / pixelsPerDot);
    for (const auto& [x, y] : lowest) {
      // (x, y) - first lies on the dot lattice: its coordinates in the basis are integers.
      const int dx = x - lowest[0].first, dy = y - lowest[0].second;
      // Cramer's rule without the division: each expression is a basis coordinate times the area,
      // so a remainder of 0 means a whole number. For A, the offset (12, 4) gives 12 * 8 - 4 * 4 =
      // 80 here and 8 * 4 + 4 * 12 = 80 below, which is one step along each vector.
      EXPECT_EQ((dx * b.dy - dy * b.dx) % pixelsPerDot, 0) << x << ", " << y;
      EXPECT_EQ((a.dx * dy - a.dy * dx) % pixelsPerDot, 0) << x << ", " << y;
    }

    // Dispersed within the dot: neighbours differ by far more than in a clustered dot.
    double across = 0, down = 0;
    // Only the value written through the last argument is used; the largest change itself is of no
    // interest here.
    screen_test::LargestChange(m, 1, 0, &across);
    screen_test::LargestChange(m, 0, 1, &down);
    // The tolerance is wide: a stated 56 accepts 36 to 76, and 80 accepts 60 to 100.
    EXPECT_NEAR((across + down) / 2, c.neighbourDifference, 20);
  }
}

TEST_F(ScreenMatrices, BuiltInScreensAreTurnsAndMirrorsOfEachOther) {
  const Matrix a = screen_test::Provide(screen::BuildThresholdMatrix40, 0);
  const Matrix returned = screen_test::Provide(screen::BuildThresholdMatrix40, 1);
  const Matrix c = screen_test::Provide(screen::BuildThresholdMatrix40, 2);
  // Index 1 hands out B with its rows moved up by two: its row 38 is B's row 0.
  Matrix b = returned;
  // Undoes the shift so that B can be compared in place. Row 2 of b takes row 0 of the returned
  // matrix; for rows 0 and 1, y - 2 is negative and At has to wrap round to rows 38 and 39.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) b.values[y * 40 + x] = returned.At(x, y - 2);
  const auto ccw40 = [](int x, int y) { return screen_test::CounterClockwiseSource(40, x, y); };
  // Swapping the coordinates mirrors the screen about its main diagonal.
  const auto mirror = [](int x, int y) { return std::pair{y, x}; };
  // LargestDifference compares the screens where they stand, so the rows of B had to be put back
  // first. The bounds of 2 to 5 levels in this test allow for screens that are close to a turn or
  // mirror of each other without being exact copies.
  EXPECT_LE(screen_test::LargestDifference(a, b, ccw40), 3);
  EXPECT_LE(screen_test::BestShiftedDifference(a, c, mirror), 2);

  const Matrix m0 = screen_test::Provide(screen::BuildThresholdMatrix60, 0);
  const Matrix m1 = screen_test::Provide(screen::BuildThresholdMatrix60, 1);
  const Matrix m2 = screen_test::Provide(screen::BuildThresholdMatrix60, 2);
  const auto ccw60 = [](int x, int y) { return screen_test::CounterClockwiseSource(60, x, y); };
  EXPECT_LE(screen_test::BestShiftedDifference(m0, m1, ccw60), 5);
  EXPECT_LE(screen_test::LargestDifference(m0, m2, mirror), 4);
}

TEST_F(ScreenMatrices, DatScreensAreTheResourcesOfTheScreenSetInUse) {
  const HMODULE module = AfxGetResourceHandle();
  // The identifiers do not follow the index: index 1 is resource 1074 and index 2 is 1073. Sorting
  // this list would compare the wrong screens.
  const int ids[] = {1072, 1074, 1073};
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    const Matrix m = screen_test::Provide(screen::LoadDatScreen, index);
    ASSERT_EQ(m.width, 16);
    ASSERT_EQ(m.height, 16);
    EXPECT_EQ(m.maximum, 255);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(ids[index]), TEXT("DAT"));
    ASSERT_NE(found, nullptr);
    // 16 x 16 cells of one byte. The size is asserted before the bytes are read, so the copy of
    // 256 bytes below stays inside the resource.
    ASSERT_EQ(SizeofResource(module, found), 256u);
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    // The provider must hand out the resource bytes as they are, with no header, scaling or change
    // of row order.
    EXPECT_EQ(m.values, std::vector<BYTE>(bytes, bytes + 256));
  }
}

}  // namespace
