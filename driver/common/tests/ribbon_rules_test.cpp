/*
 * Checks how the duplex setting, the ribbon and the ribbon mode decide four switches on each face
 * of the job's record, and that the rest of the record is passed through unchanged. Each table row
 * is turned into an input record and an expected record, which is the input with just the switches
 * and the mode replaced, and the two results are compared byte for byte. The last tests cover the
 * step from a ribbon code to a layer kind and from there to the layer block of a face.
 */
#include "ribbon_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "ribbon_type.h"

namespace {

// A switch value that no rule writes, so that a kept switch shows.
constexpr int kUnset = 7;

// Holds the switches as plain int so that one table can serve fields of different types; Set()
// casts them to the SHORT and DWORD of the record.
struct Face {
  int monochrome;
  int colorAllowed;
  int blackSettingsOn;
  int specialPanelsOn;
};

// The mode stands here twice because the rules may change it: in the rows below a simplex job with
// mode 1 ends with 0, while a two-sided job keeps 1. The name also becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct RibbonRuleCase {
  const char* name;
  SHORT duplex;
  RibbonType ribbon;
  BYTE mode;
  Face front;
  Face back;
  BYTE modeAfter;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures;
// without it the row would appear as raw bytes.
void PrintTo(const RibbonRuleCase& c, std::ostream* os) {
  *os << c.name;
}

// kUnset as an expected value means that the rules leave the switch alone: the 7 put in by
// RecordWith must come out as 7.
constexpr Face kColorKept = {0, 1, 1, kUnset};
constexpr Face kColorSpecial = {0, 1, 1, 1};
constexpr Face kBlack = {1, 0, 1, 0};
constexpr Face kColorNoSpecial = {0, 1, 1, 0};

// The defaults go in first because they fill the whole record and would wipe out the ribbon, the
// mode and the kUnset marks set after them. The record is over 22,000 bytes, so it is kept on the
// heap.
std::unique_ptr<PrivateDevmode> RecordWith(RibbonType ribbon, BYTE mode) {
  auto dm = std::make_unique<PrivateDevmode>();
  SetPrivateDevmodeDefaults(nullptr, dm.get());
  dm->Ribbon = static_cast<SHORT>(ribbon);
  dm->RibbonMode = mode;
  for (SideSettings* side : {&dm->FrontSide, &dm->BackSide}) {
    side->Monochrome = kUnset;
    side->ColorAllowed = kUnset;
    side->BlackSettingsOn = kUnset;
    side->SpecialPanelsOn = kUnset;
  }
  return dm;
}

void Set(SideSettings& side, const Face& face) {
  side.Monochrome = static_cast<SHORT>(face.monochrome);
  side.ColorAllowed = static_cast<DWORD>(face.colorAllowed);
  side.BlackSettingsOn = static_cast<SHORT>(face.blackSettingsOn);
  side.SpecialPanelsOn = static_cast<DWORD>(face.specialPanelsOn);
}

class RibbonRulesTest : public ::testing::TestWithParam<RibbonRuleCase> {};

// Runs the rules twice on the same input, first into a separate record and then in place, and
// expects the same bytes both times.
TEST_P(RibbonRulesTest, SetsTheFaceSwitchesAndNothingElse) {
  const RibbonRuleCase& c = GetParam();
  DEVMODEW pub = {};
  pub.dmDuplex = c.duplex;
  const auto in = RecordWith(c.ribbon, c.mode);
  const auto inBefore = std::make_unique<PrivateDevmode>(*in);
  // The output starts zeroed, so a non-zero default that the rules failed to copy shows in the
  // byte comparison.
  auto out = std::make_unique<PrivateDevmode>();

  ASSERT_EQ(ApplyRibbonRules(&pub, in.get(), out.get()), 1);

  auto expected = std::make_unique<PrivateDevmode>(*in);
  Set(expected->FrontSide, c.front);
  Set(expected->BackSide, c.back);
  expected->RibbonMode = c.modeAfter;
  // These checks name the switch that is wrong; the byte comparison after them covers the
  // remaining fields but can only say that the records differ.
  EXPECT_EQ(out->FrontSide.Monochrome, c.front.monochrome);
  EXPECT_EQ(out->FrontSide.ColorAllowed, static_cast<DWORD>(c.front.colorAllowed));
  EXPECT_EQ(out->FrontSide.BlackSettingsOn, c.front.blackSettingsOn);
  EXPECT_EQ(out->FrontSide.SpecialPanelsOn, static_cast<DWORD>(c.front.specialPanelsOn));
  EXPECT_EQ(out->BackSide.Monochrome, c.back.monochrome);
  EXPECT_EQ(out->BackSide.ColorAllowed, static_cast<DWORD>(c.back.colorAllowed));
  EXPECT_EQ(out->BackSide.BlackSettingsOn, c.back.blackSettingsOn);
  EXPECT_EQ(out->BackSide.SpecialPanelsOn, static_cast<DWORD>(c.back.specialPanelsOn));
  EXPECT_EQ(out->RibbonMode, c.modeAfter);
  EXPECT_EQ(std::memcmp(out.get(), expected.get(), sizeof(PrivateDevmode)), 0);
  // With a separate output the input must stay as it was. The in-place call below relies on this,
  // since it reuses the same input and the same expected record.
  EXPECT_EQ(std::memcmp(in.get(), inBefore.get(), sizeof(PrivateDevmode)), 0);

  // In place gives the same record.
  ASSERT_EQ(ApplyRibbonRules(&pub, in.get(), in.get()), 1);
  EXPECT_EQ(std::memcmp(in.get(), expected.get(), sizeof(PrivateDevmode)), 0);
}

// In the simplex rows a special-panel ribbon switches on the front only, and the back keeps its
// old value. Two-sided, mode 1 usually makes the back black: YMCK gives a front of {0, 1, 0, 0}
// with black settings off, while YMCKK keeps them on. YMCS is the exception and keeps colour on
// both faces. In the last row dmDuplex is 0, which is not DMDUP_SIMPLEX, so both faces get the
// two-sided result.
INSTANTIATE_TEST_SUITE_P(
    DuplexRibbonAndMode, RibbonRulesTest,
    ::testing::Values(RibbonRuleCase{"SimplexYmckkMode1ClearsTheMode", DMDUP_SIMPLEX,
                                     RibbonType::YMCKK, 1, kColorKept, kColorKept, 0},
                      RibbonRuleCase{"SimplexYmckColor", DMDUP_SIMPLEX, RibbonType::YMCK, 0,
                                     kColorKept, kColorKept, 0},
                      RibbonRuleCase{"SimplexKOnlyBlack", DMDUP_SIMPLEX, RibbonType::K_Only, 0,
                                     kBlack, kBlack, 0},
                      RibbonRuleCase{"SimplexWhiteBlackWithoutSpecialPanels", DMDUP_SIMPLEX,
                                     RibbonType::White, 1, kBlack, kBlack, 0},
                      RibbonRuleCase{"SimplexYmckhFrontSpecialOnly", DMDUP_SIMPLEX,
                                     RibbonType::YMCKH, 0, kColorSpecial, kColorKept, 0},
                      RibbonRuleCase{"SimplexYmcksiFrontSpecialOnly", DMDUP_SIMPLEX,
                                     RibbonType::YMCKSI, 0, kColorSpecial, kColorKept, 0},
                      RibbonRuleCase{"SimplexYmckikiHasNoSpecialPanel", DMDUP_SIMPLEX,
                                     RibbonType::YMCKIKI, 0, kColorKept, kColorKept, 0},
                      RibbonRuleCase{"DuplexYmckkMode1BlackBack", DMDUP_VERTICAL, RibbonType::YMCKK,
                                     1, kColorNoSpecial, kBlack, 1},
                      RibbonRuleCase{"DuplexYmckkColorBoth", DMDUP_VERTICAL, RibbonType::YMCKK, 0,
                                     kColorNoSpecial, kColorNoSpecial, 0},
                      RibbonRuleCase{"DuplexKOnlyBlackBoth", DMDUP_VERTICAL, RibbonType::K_Only, 0,
                                     kBlack, kBlack, 0},
                      RibbonRuleCase{"DuplexWhiteKeepsTheMode", DMDUP_HORIZONTAL, RibbonType::White,
                                     1, kBlack, kBlack, 1},
                      RibbonRuleCase{"DuplexYmckMode1BlackBack",
                                     DMDUP_VERTICAL,
                                     RibbonType::YMCK,
                                     1,
                                     {0, 1, 0, 0},
                                     kBlack,
                                     1},
                      RibbonRuleCase{"DuplexYmckoColorBoth", DMDUP_VERTICAL, RibbonType::YMCKO, 0,
                                     kColorNoSpecial, kColorNoSpecial, 0},
                      RibbonRuleCase{"DuplexYmcsSpecialWithoutBlackInAnyMode",
                                     DMDUP_VERTICAL,
                                     RibbonType::YMCS,
                                     1,
                                     {0, 1, 0, 1},
                                     {0, 1, 0, 1},
                                     1},
                      RibbonRuleCase{"DuplexYmckhMode1SpecialBlackBack",
                                     DMDUP_VERTICAL,
                                     RibbonType::YMCKH,
                                     1,
                                     {0, 1, 0, 0},
                                     {1, 0, 1, 1},
                                     1},
                      RibbonRuleCase{"DuplexYmcfkSpecialBoth", DMDUP_VERTICAL, RibbonType::YMCFK, 0,
                                     kColorSpecial, kColorSpecial, 0},
                      RibbonRuleCase{"DuplexModeZeroCountsAsDoubleSided", 0, RibbonType::YMCKSI, 0,
                                     kColorSpecial, kColorSpecial, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Each of the three pointers is null in turn, and the result must be 0.
TEST(RibbonRules, MissingRecordsWriteNothing) {
  DEVMODEW pub = {};
  pub.dmDuplex = DMDUP_SIMPLEX;
  const auto in = RecordWith(RibbonType::YMCKK, 1);
  // The output differs from the input in ribbon and mode, so even a partial copy would show.
  auto out = RecordWith(RibbonType::YMCK, 0);
  const auto outBefore = std::make_unique<PrivateDevmode>(*out);
  EXPECT_EQ(ApplyRibbonRules(&pub, in.get(), nullptr), 0);
  EXPECT_EQ(ApplyRibbonRules(nullptr, in.get(), out.get()), 0);
  EXPECT_EQ(ApplyRibbonRules(&pub, nullptr, out.get()), 0);
  // One comparison at the end is enough, because a write by either call that was given this record
  // would still be there.
  EXPECT_EQ(std::memcmp(out.get(), outBefore.get(), sizeof(PrivateDevmode)), 0);
}

TEST(RibbonLayerKind, NamesTheLayerOfEachSpecialPanelRibbon) {
  const std::map<int, int> special = {
      {5, kLayerH},  {7, kLayerI}, {24, kLayerS},          {25, kLayerS},
      {26, kLayerS}, {6, kLayerF}, {28, kLayerKindYmcksi},
  };
  // The range goes one code beyond the table at each end; those codes must give -1 like a ribbon
  // without a special panel.
  for (int code = -1; code <= kRibbonTypeCount; ++code) {
    const auto it = special.find(code);
    EXPECT_EQ(GetRibbonLayerKind(code), it == special.end() ? -1 : it->second) << code;
  }
}

// RibbonLayer can return null, so a caller has to check the pointer before using it.
TEST(RibbonLayerKind, ReachesOnlyTheFourLayerBlocks) {
  SideSettings side = {};
  for (int kind = kLayerH; kind < kLayerCount; ++kind)
    EXPECT_EQ(RibbonLayer(side, kind), &side.Layers[kind]);
  // YMCKSI has a kind of its own that is none of the four blocks, and YMCKU has no kind at all,
  // which gives -1. Both must end in null and not in an address outside Layers.
  EXPECT_EQ(RibbonLayer(side, GetRibbonLayerKind(static_cast<int>(RibbonType::YMCKSI))), nullptr);
  EXPECT_EQ(RibbonLayer(side, GetRibbonLayerKind(static_cast<int>(RibbonType::YMCKU))), nullptr);
}

}  // namespace
