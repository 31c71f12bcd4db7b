/*
 * Checks how a record's resolution and a requested orientation turn into a card size in dots, and
 * how a custom card size outside its limits is replaced. Both table-driven suites start from a
 * default private record, change just the fields under test and compare the result with the row.
 * The size tests fill the rect with marker values first, so that a write of zero and no write at
 * all can be told apart.
 */
#include "card_size.h"

#include <gtest/gtest.h>

#include <cstring>

#include "private_devmode.h"

namespace {

// None of these values is an expected result: a margin that reads 0 afterwards was written, and a
// width of -7 means the call left the rect alone.
constexpr CardRect kUntouched = {.Width = -7,
                                 .Height = -7,
                                 .MarginLeft = 7,
                                 .MarginTop = 7,
                                 .MarginRight = 7,
                                 .MarginBottom = 7};

// The defaults must come first, because they fill the whole record and would overwrite a
// resolution set before them.
PrivateDevmode RecordAt(SHORT resolution) {
  PrivateDevmode dm;
  SetPrivateDevmodeDefaults(nullptr, &dm);
  dm.Resolution = resolution;
  return dm;
}

struct CardSizeCase {
  const char* name;
  SHORT resolution;
  SHORT orientation;
  LONG width;
  LONG height;
};
void PrintTo(const CardSizeCase& c, std::ostream* os) {
  *os << c.name;
}

class CardSizeTest : public ::testing::TestWithParam<CardSizeCase> {};

// The call returns 0 even for the rows whose long side comes out as 0, so the result alone does
// not tell that a size is usable.
TEST_P(CardSizeTest, ScalesTheLongSideByWholeMultiplesOf600Dpi) {
  const CardSizeCase& c = GetParam();
  const PrivateDevmode dm = RecordAt(c.resolution);
  CardRect rect = kUntouched;
  EXPECT_EQ(GetCardSizeInDots(&dm, 0, c.orientation, &rect), 0);
  EXPECT_EQ(rect.Width, c.width);
  EXPECT_EQ(rect.Height, c.height);
  EXPECT_EQ(rect.MarginLeft, 0);
  EXPECT_EQ(rect.MarginTop, 0);
  EXPECT_EQ(rect.MarginRight, 0);
  EXPECT_EQ(rect.MarginBottom, 0);
}

// The long side is 2112 times the whole number of 600s in the resolution, while the short side
// stays 1324. So 1199 counts once and gives 2112, 1200 counts twice and gives 4224, and 300 gives
// 0. A negative resolution also gives 0, not a negative length. Orientation decides whether the
// long side is the width or the height.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, CardSizeTest,
    ::testing::Values(CardSizeCase{"Landscape600", 600, kCardLandscape, 2112, 1324},
                      CardSizeCase{"Portrait600", 600, kCardPortrait, 1324, 2112},
                      CardSizeCase{"Landscape1199CountsAs600", 1199, kCardLandscape, 2112, 1324},
                      CardSizeCase{"Landscape1200", 1200, kCardLandscape, 4224, 1324},
                      CardSizeCase{"Portrait1200", 1200, kCardPortrait, 1324, 4224},
                      CardSizeCase{"Landscape300", 300, kCardLandscape, 0, 1324},
                      CardSizeCase{"Portrait300", 300, kCardPortrait, 1324, 0},
                      CardSizeCase{"NegativeCountsAsBelow600", -1200, kCardLandscape, 0, 1324}),
    [](const auto& row) { return std::string(row.param.name); });

// Comparing the bytes of the whole rect covers its size and its margins at once.
TEST(CardSize, OtherOrientationsAndNullRecordLeaveTheRectUntouched) {
  const PrivateDevmode dm = RecordAt(600);
  for (SHORT orientation : {0, 3, -1}) {
    CardRect rect = kUntouched;
    GetCardSizeInDots(&dm, 0, orientation, &rect);
    EXPECT_EQ(std::memcmp(&rect, &kUntouched, sizeof(rect)), 0) << orientation;
  }
  CardRect rect = kUntouched;
  // The orientation is a valid one here, so the missing record is the sole reason for writing
  // nothing.
  GetCardSizeInDots(nullptr, 0, kCardLandscape, &rect);
  EXPECT_EQ(std::memcmp(&rect, &kUntouched, sizeof(rect)), 0);
}

struct CustomCardCase {
  const char* name;
  DWORD width;
  DWORD length;
  DWORD expectedWidth;
  DWORD expectedLength;
};
void PrintTo(const CustomCardCase& c, std::ostream* os) {
  *os << c.name;
}

class CustomCardSizeTest : public ::testing::TestWithParam<CustomCardCase> {};

TEST_P(CustomCardSizeTest, FallsBackWhenEitherSideIsOutOfLimits) {
  const CustomCardCase& c = GetParam();
  PrivateDevmode dm = RecordAt(600);
  dm.CustomCardWidth = c.width;
  dm.CustomCardLength = c.length;
  ResetInvalidCustomCardSize(dm);
  EXPECT_EQ(dm.CustomCardWidth, c.expectedWidth);
  EXPECT_EQ(dm.CustomCardLength, c.expectedLength);
}

// The kept rows show 500 to 600 as accepted widths and 800 to 950 as accepted lengths, ends
// included. The pair is judged as one: 499 x 900 has a good length, yet both sides become 540 x
// 856.
INSTANTIATE_TEST_SUITE_P(Limits, CustomCardSizeTest,
                         ::testing::Values(CustomCardCase{"SmallestKept", 500, 800, 500, 800},
                                           CustomCardCase{"LargestKept", 600, 950, 600, 950},
                                           CustomCardCase{"NarrowResetsBoth", 499, 900, 540, 856},
                                           CustomCardCase{"WideResetsBoth", 700, 900, 540, 856},
                                           CustomCardCase{"ShortResetsBoth", 550, 799, 540, 856},
                                           CustomCardCase{"LongResetsBoth", 550, 951, 540, 856},
                                           CustomCardCase{"ZeroResetsBoth", 0, 0, 540, 856}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
