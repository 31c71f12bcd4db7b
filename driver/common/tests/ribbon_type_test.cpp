/*
 * Checks the names and mask bits of the ribbon codes and the two default masks built from them.
 * The last test ties the special-panel mask to GetRibbonLayerKind, so the two have to be changed
 * together.
 */
#include "ribbon_type.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ribbon_rules.h"
#include "ribbon_table.h"

namespace {

// The ribbon list finds a ribbon by its name: each code has its own.
TEST(RibbonType, EveryCodeHasANameOfItsOwn) {
  std::set<std::basic_string<WCHAR>> names;
  for (int code = 0; code < kRibbonTypeCount; ++code) {
    // ASSERT and not EXPECT, because the next lines read through the pointer.
    ASSERT_NE(RibbonTypeName(code), nullptr) << code;
    EXPECT_NE(RibbonTypeName(code)[0], 0) << code;
    // insert() reports false in second when the name is already in the set, which exposes a
    // duplicate.
    EXPECT_TRUE(names.insert(RibbonTypeName(code)).second) << code;
  }
  EXPECT_EQ(RibbonTypeName(static_cast<int>(RibbonType::YMCK)),
            std::basic_string<WCHAR>(TEXT("YMCK")));
  EXPECT_EQ(RibbonTypeName(static_cast<int>(RibbonType::K_Only)),
            std::basic_string<WCHAR>(TEXT("K-Only")));
  EXPECT_EQ(RibbonTypeName(static_cast<int>(RibbonType::YMCKSI)),
            std::basic_string<WCHAR>(TEXT("YMCKSI")));
}

TEST(RibbonType, CodesOutsideTheTableHaveNoNameAndNoMaskBit) {
  // Codes 29 and 63 would still fit a 64-bit shift, while a shift by 64 or by -1 is undefined, so
  // the range must be checked before shifting.
  for (int code : {-1, 29, 63, 64, 1000}) {
    EXPECT_EQ(RibbonTypeName(code), nullptr) << code;
    EXPECT_EQ(RibbonCodeToMask(code), 0u) << code;
    // All bits are set, so only the check of the code can make this false.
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

TEST(RibbonType, DefaultMasksAreTheRecordsDefaults) {
  // The set bits are 0, 1, 2, 5, 6, 7, 10, 24, 25, 26 and 28. The special-panel mask drops 0, 1, 2
  // and 10.
  EXPECT_EQ(kDefaultRibbonMask, UINT64{0x170004E7});
  EXPECT_EQ(kDefaultSpecialPanelRibbonMask, UINT64{0x170000E0});
  EXPECT_FALSE(RibbonMaskHas(kDefaultRibbonMask, static_cast<int>(RibbonType::White)));
  // The special-panel mask holds exactly the ribbons with a layer kind.
  for (int code = 0; code < kRibbonTypeCount; ++code)
    EXPECT_EQ(RibbonMaskHas(kDefaultSpecialPanelRibbonMask, code), GetRibbonLayerKind(code) != -1)
        << code;
}

}  // namespace
