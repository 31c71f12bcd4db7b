#include "ribbon_type.h"

#include <gtest/gtest.h>

#include <string>
#include <wide_string.h>

namespace {

TEST(RibbonType, NamesFollowTheCodes) {
  const WideString expected[kRibbonTypeCount] = {
      TEXT("YMCK"),     TEXT("YMCKK"),      TEXT("YMCK-Half"),   TEXT("YMCKK-Half"),
      TEXT("YMCKO"),    TEXT("YMCKH"),      TEXT("YMCFK"),       TEXT("YMCKI"),
      TEXT("YMCKIKI"),  TEXT("YMCKU"),      TEXT("K-Only"),      TEXT("YMCKT"),
      TEXT("YMCKOK"),   TEXT("YMCKO-HALF"), TEXT("YMCKO-Thick"), TEXT("YMCPgKO"),
      TEXT("YMCKOKO"),  TEXT("YMCPsKO"),    TEXT("YMCUKO"),      TEXT("YMCKOO"),
      TEXT("YMCKO300"), TEXT("YMCKO300E"),  TEXT("YMCKO500"),    TEXT("YMCKO350"),
      TEXT("YMCS"),     TEXT("YMCSK"),      TEXT("YMCKS"),       TEXT("White"),
      TEXT("YMCKSI")};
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
