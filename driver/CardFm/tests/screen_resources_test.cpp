// The format library's 58 "DAT" screen resources, read back through the resource calls of the
// module that holds the library's code.
#include "screen_matrix_helpers.h"

#include <afxwin.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <cmath>
#include <optional>

namespace {

using screen_test::Matrix;

// GoogleTest builds a fresh fixture for each test, so machine_ is set up before a test body runs
// and torn down after it.
class ScreenResources : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// The resource carries bare bytes with no stated size, so the side comes from the square root of
// the byte count: 256 bytes give side 16. A count that is no square is turned away, as 250 also
// rounds to 16 but 16 * 16 is not 250. An id that is not found gives nullopt too.
std::optional<Matrix> Resource(int id) {
  const HMODULE module = AfxGetResourceHandle();
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), TEXT("DAT"));
  if (!found) return std::nullopt;
  const DWORD size = SizeofResource(module, found);
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  const int side = static_cast<int>(std::lround(std::sqrt(size)));
  if (!bytes || static_cast<DWORD>(side * side) != size) return std::nullopt;
  return Matrix{side, side, 255, std::vector<BYTE>(bytes, bytes + size)};
}

// One row per resource. A screen repeats along (p, q), (-q, p), or along the mirrored pair
// (-p, q), (q, p) (the sign of the angle, stated for a few); `within` bounds each change, and
// the mean change stays a few levels.
enum class Angle { Either, AsListed, Mirrored };

// Fields left out of a row keep their defaults: either angle, a smallest element of 1 and no
// nearer repeat. `lowest` is compared for equality, not as a bound.
struct ResourceCase {
  int id;
  int side;
  int p, q;
  int within;
  Angle angle = Angle::Either;
  int lowest = 1;
  // A nearer repeat along (r, s) and (-s, r), within one level.
  int r = 0, s = 0;
};

constexpr int kFew = 8;

// In each row the side is a whole number of repeats, so the pattern also closes across the wrapped
// edges. For (6, 2), three steps along (6, 2) less one along (-2, 6) come to (20, 0), and 20
// divides 40, 80, 120, 200, 240 and 280. A new row must keep this, because At wraps around the
// edges.
const ResourceCase kResources[] = {
    {1072, 16, 8, 0, 1, Angle::Either, 2},
    {1069, 16, 4, 4, 8, Angle::Either, 1, 8, 8},
    {1073, 16, 4, 4, 8, Angle::Either, 1, 8, 8},
    {1074, 16, 4, 4, 8, Angle::Either, 1, 8, 8},
    {1070, 24, 4, 4, 6, Angle::Either, 1, 8, 0},
    {1071, 24, 4, 4, 6, Angle::Either, 2, 8, 0},
    {1040, 40, 6, 2, kFew},
    {1041, 40, 6, 2, kFew},
    {1043, 40, 6, 2, kFew},
    {1044, 40, 6, 2, kFew},
    {1035, 52, 6, 4, kFew},
    {1037, 52, 6, 4, kFew},
    {1042, 52, 6, 4, kFew},
    {1045, 52, 6, 4, kFew},
    {1055, 52, 6, 4, kFew},
    {1056, 52, 6, 4, kFew},
    {1068, 52, 6, 4, kFew},
    {1061, 68, 5, 3, kFew},
    {1064, 68, 8, 2, kFew},
    {1060, 80, 6, 2, kFew},
    {1066, 120, 6, 2, kFew},
    {1067, 120, 6, 2, kFew},
    {1063, 136, 5, 3, kFew},
    {1008, 200, 6, 2, kFew, Angle::Mirrored},
    {1009, 200, 6, 2, kFew, Angle::AsListed},
    {1010, 200, 6, 2, kFew},
    {1019, 200, 6, 2, kFew},
    {1022, 200, 6, 2, kFew},
    {1023, 200, 6, 2, kFew},
    {1024, 200, 6, 2, kFew},
    {1031, 204, 5, 3, kFew},
    {1032, 204, 5, 3, kFew},
    {1034, 204, 8, 2, kFew},
    {1036, 204, 8, 2, kFew},
    {1013, 208, 6, 4, kFew},
    {1014, 208, 6, 4, kFew},
    {1025, 208, 6, 4, kFew},
    {1026, 208, 6, 4, kFew},
    {1051, 208, 6, 4, kFew},
    {1052, 208, 6, 4, kFew},
    {1049, 240, 6, 2, kFew},
    {1050, 240, 6, 2, kFew},
    {1065, 240, 6, 2, kFew},
    {1033, 260, 6, 4, kFew},
    {1038, 260, 6, 4, kFew},
    {1039, 260, 6, 4, kFew},
    {1053, 280, 6, 2, kFew},
    {1054, 280, 6, 2, kFew},
    {1057, 280, 6, 2, kFew},
    {1058, 280, 6, 2, kFew},
    {1015, 348, 7, 3, kFew},
    {1016, 348, 7, 3, kFew},
    {1017, 348, 7, 3, kFew},
    {1018, 348, 7, 3, kFew},
    {1027, 348, 7, 3, kFew},
    {1028, 348, 7, 3, kFew},
    {1029, 348, 7, 3, kFew},
    {1030, 348, 7, 3, kFew},
};

// The operands run left to right, so each mean is filled in before it is compared. The mean limit
// is the stricter test: a matrix in which each element changed by 5 would pass `within` 8 but fail
// the mean of 4.
bool RepeatsAlong(const Matrix& m, int ax, int ay, int bx, int by, int within) {
  double meanA = 0, meanB = 0;
  return screen_test::LargestChange(m, ax, ay, &meanA) <= within &&
         screen_test::LargestChange(m, bx, by, &meanB) <= within && meanA <= 4 && meanB <= 4;
}

TEST_F(ScreenResources, EveryResourceIsATileOfARotatedDotScreen) {
  static_assert(std::size(kResources) == 58);
  for (const ResourceCase& c : kResources) {
    SCOPED_TRACE(c.id);
    const std::optional<Matrix> found = Resource(c.id);
    // A fatal check, because the optional is dereferenced on the next line. It ends the whole
    // loop, and the trace names the id that failed.
    ASSERT_TRUE(found);
    const Matrix& m = *found;
    EXPECT_EQ(m.width, c.side);
    EXPECT_EQ(m.Min(), c.lowest);
    EXPECT_LE(m.Max(), 255);
    EXPECT_GE(m.Distinct(), 103);

    // The top five levels are somewhat more frequent than the others.
    const auto top =
        std::count_if(m.values.begin(), m.values.end(), [](BYTE v) { return v >= 251; });
    // If 255 levels were equally frequent, the top five would take 5 / 255, about 0.02, so a share
    // above 0.03 shows the surplus.
    const double topShare = static_cast<double>(top) / m.values.size();
    EXPECT_GT(topShare, 0.03);
    EXPECT_LT(topShare, 0.10);

    // For (6, 2) the listed pair is (6, 2), (-2, 6) and the mirrored pair (-6, 2), (2, 6). For (4,
    // 4) and (8, 0) both pairs describe the same repeat, so accepting either loosens nothing
    // there.
    const bool listed = RepeatsAlong(m, c.p, c.q, -c.q, c.p, c.within);
    const bool mirrored = RepeatsAlong(m, -c.p, c.q, c.q, c.p, c.within);
    switch (c.angle) {
      case Angle::Either:
        EXPECT_TRUE(listed || mirrored);
        break;
      case Angle::AsListed:
        EXPECT_TRUE(listed);
        break;
      case Angle::Mirrored:
        EXPECT_TRUE(mirrored);
        break;
    }
    // Zero in both means the row states no nearer repeat. For 1070 the moves are (8, 0) and (0,
    // 8).
    if (c.r || c.s) {
      EXPECT_LE(screen_test::LargestChange(m, c.r, c.s), 1);
      EXPECT_LE(screen_test::LargestChange(m, -c.s, c.r), 1);
    }
  }
}

TEST_F(ScreenResources, TheSmallScreensAreMirrorsAndTurnsOfEachOther) {
  const Matrix r1069 = *Resource(1069), r1070 = *Resource(1070), r1071 = *Resource(1071);
  const Matrix r1072 = *Resource(1072), r1073 = *Resource(1073), r1074 = *Resource(1074);
  // 1073 is 1074 mirrored top to bottom; 1069 is 1073 turned a quarter turn clockwise (its
  // (x, y) is 1073's (y, 15 - x)); 1070 is 1071 mirrored left to right.
  EXPECT_LE(screen_test::LargestDifference(r1074, r1073,
                                           [](int x, int y) {
                                             // The map takes a place in the second matrix and
                                             // returns the place to read in the first, so row 0 of
                                             // 1073 is compared with row 15 of 1074.
                                             return std::pair{x, 15 - y};
                                           }),
            1);
  EXPECT_LE(screen_test::LargestDifference(r1073, r1069,
                                           [](int x, int y) {
                                             // Place (0, 0) reads (0, 15): the bottom left corner
                                             // arrives at the top left, as in a clockwise turn.
                                             return std::pair{y, 15 - x};
                                           }),
            1);
  EXPECT_LE(screen_test::LargestDifference(r1071, r1070,
                                           [](int x, int y) {
                                             return std::pair{23 - x, y};
                                           }),
            1);
  // The two halves differ in one element, 197 against 196, which is why the table allows 1072 a
  // change of 1 and not 0.
  EXPECT_EQ(r1072.Row(0, 16), (std::vector<int>{2, 197, 49, 250, 14, 210, 61, 255, 2, 196, 49, 250,
                                                14, 210, 61, 255}));
}

}  // namespace
