/*
 * Holds the ribbon table against lists written out by hand: which ribbons each yes-or-no decision
 * picks, which special layers a ribbon has, and in which order the panels of a side go out. The
 * tests walk through the codes in and just outside the table, so a ribbon missing from a list is
 * checked as well and must give the ordinary answer. A new ribbon or a changed row therefore has
 * to be entered in these lists too.
 */
#include "ribbon_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// Codes on both sides of the table too, which must answer as "any other ribbon".
constexpr int kFirstCode = -1;
// One past the last valid code, since codes start at 0; the loops include it by using <=.
constexpr int kLastCode = kRibbonTypeCount;

// A yes-or-no column and the ribbons the printing rules name for it.
struct ColumnCase {
  // The set is complete: a code that is not in it must answer no. For the second K panel this
  // means yes for code 1 and no for the rest of the range.
  const char* what;
  std::function<bool(const ribbon::Row&)> says;
  std::set<int> ribbons;
};

TEST(RibbonTable, EachDecisionPicksTheRibbonsItsRuleNames) {
  using ribbon::Black;
  using ribbon::Row;
  // The three refusals of split need separate flags because their lists differ: ribbon 24 is
  // refused on Duplex and on the choice of ribbon but not at initialisation, and ribbon 27 on
  // Duplex alone.
  const ColumnCase cases[] = {
      {"no K panel: black extraction sends no black to K",
       [](const Row& r) { return r.black == Black::kNone; },
       {24}},
      {"a second K panel for the back face",
       [](const Row& r) { return r.black == Black::kSecond; },
       {1}},
      {"no colour panel: both faces black only",
       [](const Row& r) { return r.black == Black::kOnly; },
       {10, 27}},
      {"a special panel",
       [](const Row& r) { return r.HasSpecialPanel(); },
       {5, 6, 7, 24, 25, 26, 28}},
      {"Y, M and C only over the printed colour lines",
       [](const Row& r) { return r.printedLinesOnly; },
       {2}},
      {"split refused at initialisation",
       [](const Row& r) { return r.Has(ribbon::kNoSplitAtInit); },
       {5, 10}},
      {"split refused when Duplex is chosen",
       [](const Row& r) { return r.Has(ribbon::kNoSplitOnDuplex); },
       {5, 10, 24, 27}},
      {"split refused when the ribbon is chosen",
       [](const Row& r) { return r.Has(ribbon::kNoSplitOnChoice); },
       {5, 10, 24}},
      {"split when chosen or taken from the printer",
       [](const Row& r) { return r.Has(ribbon::kSplitWhenTaken); },
       {1}},
      {"mode 0 in the colour and K headers of a two-sided job",
       [](const Row& r) { return r.Has(ribbon::kNoSplitInHeaders); },
       {5, 24}},
      {"split two-sided: a colour side's black composite",
       [](const Row& r) { return r.Has(ribbon::kSplitFrontComposite); },
       {0}},
      {"split: the even page's drawn pixels black",
       [](const Row& r) { return r.Has(ribbon::kSplitBackAllBlack); },
       {0, 1}},
  };
  for (const ColumnCase& c : cases)
    for (int code = kFirstCode; code <= kLastCode; ++code)
      EXPECT_EQ(c.says(ribbon::RowOf(code)), c.ribbons.contains(code)) << c.what << ", " << code;
}

TEST(RibbonTable, SpecialPlanesAndWhatTheyReplace) {
  struct Special {
    int first, second;
    ribbon::Replacing replacing;
  };
  const std::map<int, Special> special = {
      {5, {kLayerH, ribbon::kNoLayer, ribbon::Replacing::None}},
      {6, {kLayerF, ribbon::kNoLayer, ribbon::Replacing::None}},
      {7, {kLayerI, ribbon::kNoLayer, ribbon::Replacing::FirstReplacesInks}},
      {24, {kLayerS, ribbon::kNoLayer, ribbon::Replacing::None}},
      {25, {kLayerS, ribbon::kNoLayer, ribbon::Replacing::None}},
      {26, {kLayerS, ribbon::kNoLayer, ribbon::Replacing::None}},
      {28, {kLayerS, kLayerI, ribbon::Replacing::SecondReplacesAll}},
  };
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    const auto it = special.find(code);
    // The fallback leaves out the third member, which is then zero-initialised, so an ordinary row
    // must hold the Replacing value numbered 0.
    const Special expected =
        it != special.end() ? it->second : Special{ribbon::kNoLayer, ribbon::kNoLayer};
    const ribbon::Row& row = ribbon::RowOf(code);
    EXPECT_EQ(row.special.first, expected.first) << code;
    EXPECT_EQ(row.special.second, expected.second) << code;
    EXPECT_EQ(row.replacing, expected.replacing) << code;
  }
}

TEST(RibbonTable, PanelsOfASideInTheOrderTheyGoOut) {
  using P = ribbon::Panel;
  const std::vector<P> plain = {P::kColours, P::kBlack};
  const std::vector<P> before = {P::kColours, P::kSpecialRaw, P::kBlack};
  const std::vector<P> after = {P::kColours, P::kBlack, P::kSpecial};
  const std::vector<P> two = {P::kColours, P::kBlack, P::kSpecial, P::kSecondSpecial};
  // Ribbons 6 and 25 send their special panel raw and before black, the others after it. Ribbon 24
  // lists kBlack too, although it has no K panel, so the order alone does not tell whether a
  // ribbon has one.
  const std::map<int, std::vector<P>> order = {{6, before}, {25, before}, {5, after}, {7, after},
                                               {24, after}, {26, after},  {28, two}};
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    const auto it = order.find(code);
    // std::span has no comparison operator, so the order is copied into a vector to be compared.
    const std::span<const P> got = ribbon::RowOf(code).order;
    EXPECT_EQ(std::vector<P>(got.begin(), got.end()), it != order.end() ? it->second : plain)
        << code;
  }
}

}  // namespace
