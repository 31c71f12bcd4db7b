/*
 * Feeds texts to the decimal parser with limits on the digits after and before the point, and
 * checks both the result and the number read. A refused text gives 0 and must leave the caller's
 * value as it was.
 */
#include "decimal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <wide_string.h>

namespace {

struct DecimalCase {
  const char* name;
  const WCHAR* text;
  int maxAfter;
  int maxBefore;
  int result;
  double value;  // when result is 1
};
void PrintTo(const DecimalCase& c, std::ostream* os) {
  *os << c.name;
}

class DecimalTextTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTextTest, ReadsDigitsWithinTheirLimits) {
  const DecimalCase& c = GetParam();
  const WideString text(c.text);
  // The marker is a value that no accepted row yields, so a write during a refused parse would
  // show.
  double value = -1.0;
  EXPECT_EQ(ParseDecimalText(text.c_str(), static_cast<int>(text.size()), &value, c.maxAfter,
                             c.maxBefore),
            c.result);
  EXPECT_DOUBLE_EQ(value, c.result ? c.value : -1.0);
}

// The limits stand in the order after, before: 54.055 has three digits after the point where two
// are allowed. A limit of 0 lifts the check for a text without a point, so 123456 passes with 0
// and 2. Leading zeros do not count towards precision: nineteen characters that end in 54 are
// read, while sixteen significant digits are refused. An empty text is accepted as 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalTextTest,
    ::testing::Values(
        DecimalCase{"TwoAndTwo", TEXT("54.05"), 2, 2, 1, 54.05},
        DecimalCase{"TooManyAfter", TEXT("54.055"), 2, 2, 0, 0},
        DecimalCase{"TooManyBefore", TEXT("540.5"), 2, 2, 0, 0},
        DecimalCase{"Letter", TEXT("5a"), 2, 2, 0, 0}, DecimalCase{"Empty", TEXT(""), 2, 2, 1, 0.0},
        DecimalCase{"WholeNumber", TEXT("56"), 1, 10, 1, 56.0},
        DecimalCase{"WholeNumberTooLong", TEXT("123"), 1, 2, 0, 0},
        DecimalCase{"NoLimitWithoutPointWhenALimitIsZero", TEXT("123456"), 0, 2, 1, 123456.0},
        DecimalCase{"TrailingPoint", TEXT("5."), 0, 2, 1, 5.0},
        DecimalCase{"LeadingPoint", TEXT(".125"), 3, 10, 1, 0.125},
        DecimalCase{"SecondPoint", TEXT("1.2.3"), 3, 10, 0, 0},
        DecimalCase{"Sign", TEXT("-5"), 3, 10, 0, 0},
        DecimalCase{"TenDigits", TEXT("9999999999.9"), 1, 10, 1, 9999999999.9},
        DecimalCase{"LeadingZerosAreNotSignificant", TEXT("0000000000000000054"), 0, 0, 1, 54.0},
        DecimalCase{"MoreDigitsThanADoubleHolds", TEXT("1234567890123456"), 0, 0, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DecimalText, NeedsAnOut) {
  EXPECT_EQ(ParseDecimalText(TEXT("5"), 1, nullptr, 2, 2), 0);
}

}  // namespace
