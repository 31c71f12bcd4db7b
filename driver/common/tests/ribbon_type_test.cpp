#include "ribbon_type.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RibbonType, NamesFollowTheCodes) {
  const std::u16string expected[kRibbonTypeCount] = {
      u"YMCK",   u"YMCKK",      u"YMCK-Half",   u"YMCKK-Half", u"YMCKO",    u"YMCKH",
      u"YMCFK",  u"YMCKI",      u"YMCKIKI",     u"YMCKU",      u"K-Only",   u"YMCKT",
      u"YMCKOK", u"YMCKO-HALF", u"YMCKO-Thick", u"YMCPgKO",    u"YMCKOKO",  u"YMCPsKO",
      u"YMCUKO", u"YMCKOO",     u"YMCKO300",    u"YMCKO300E",  u"YMCKO500", u"YMCKO350",
      u"YMCS",   u"YMCSK",      u"YMCKS",       u"White",      u"YMCKSI"};
  for (int code = 0; code < kRibbonTypeCount; ++code)
    EXPECT_EQ(RibbonTypeName(code), expected[code]) << code;
}

TEST(RibbonType, CodesOutsideTheTableHaveNoNameAndNoMaskBit) {
  for (int code : {-1, 29, 63, 64, 1000}) {
    EXPECT_EQ(RibbonTypeName(code), nullptr) << code;
    EXPECT_EQ(RibbonCodeToMask(code), 0u) << code;
    EXPECT_FALSE(RibbonMaskHas(~UINT64{0}, code)) << code;
  }
}

TEST(RibbonType, MaskBitOfACodeIsThatBit) {
  EXPECT_EQ(RibbonCodeToMask(0), 1u);
  EXPECT_EQ(RibbonCodeToMask(RibbonType::YMCKSI), UINT64{1} << 28);
  EXPECT_TRUE(RibbonMaskHas(kDefaultRibbonMask, static_cast<int>(RibbonType::K_Only)));
  EXPECT_FALSE(RibbonMaskHas(kDefaultRibbonMask, static_cast<int>(RibbonType::YMCKO)));
  EXPECT_FALSE(RibbonMaskHas(kDefaultSpecialPanelRibbonMask, static_cast<int>(RibbonType::YMCK)));
  EXPECT_TRUE(RibbonMaskHas(kDefaultSpecialPanelRibbonMask, static_cast<int>(RibbonType::YMCKH)));
}

}  // namespace
