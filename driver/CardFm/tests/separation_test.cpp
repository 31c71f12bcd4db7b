/*
 * Checks which ink values the strip separation leaves in the panel planes for a given page, object
 * map, side settings and ribbon. Two parameterised suites start from common defaults, change one
 * situation per case and compare single pixels; the tests after them cover image width, strip
 * order, two-sided jobs, grey sides, refused strips and the stream that reaches the printer.
 * Colour planes hold 255 minus the page's blue, green or red, so white paper is 0. The machine
 * object of a fixture exists before the test body builds its SeparationJob and outlives it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "format_library.h"
#include "printer_stream/stream.h"
#include "winplat_testing/spooler.h"
#include "separation_support.h"
#include "winplat_testing/machine.h"

namespace {

using separation_test::MakeDoc;
using separation_test::MakePage;
using separation_test::SeparationJob;
using separation_test::TestPage;

// Plane numbers within a plane set, as SeparationJob::Plane takes them. A sixth plane, number 5,
// follows kP and is reached by the loops that run to 6.
constexpr int kY = 0, kM = 1, kC = 2, kK = 3, kP = 4;
constexpr UINT32 kMaskWidthForTest = 1324;

// The amounts are ints although the planes hold bytes, so that a failed comparison prints numbers
// and not characters.
struct Inks {
  int y, m, c, k;
  bool operator==(const Inks&) const = default;
};
// GoogleTest finds PrintTo by the argument's namespace, so it has to stay in the same namespace as
// Inks; otherwise a failure would show the raw bytes of the struct.
void PrintTo(const Inks& i, std::ostream* os) {
  *os << "{" << i.y << ", " << i.m << ", " << i.c << ", " << i.k << "}";
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  // GoogleTest accepts letters, digits and underscores in these names and needs them unique within
  // a suite, which is why the case names are written as one word.
  return param.param.name;
}

// Each At call reads the whole plane file, four reads for one pixel. That is cheap on the 16 x 16
// pages; tests with large pages read a plane once and index it themselves.
Inks InksAt(SeparationJob& job, int planeSet, UINT32 x, UINT32 y) {
  return {job.At(planeSet, kY, x, y), job.At(planeSet, kM, x, y), job.At(planeSet, kC, x, y),
          job.At(planeSet, kK, x, y)};
}

// --- The black decision and the K border, for one black text pixel. ---

// A 16 x 16 page of black text (blue 5, green 6, red 7; black at levels 10), its black free to
// go to K; the pixel looked at lies at column 8, row 5, five pixels or more from every edge.
constexpr UINT32 kSide = 16, kX = 8, kRow = 5;
// The low four bits of an object byte mark the kind and the high four hold a composite flag for
// each kind. 0x11 is kind 0x01 with its own flag and stays composite; 0x21 carries another kind's
// flag and still goes to K.
constexpr BYTE kText = 0x01;
// The text colour printed as it is: 255 - 5, 255 - 6 and 255 - 7, without K.
constexpr Inks kPlain = {250, 249, 248, 0};
// Black mixed from full yellow, magenta and cyan, whatever the pixel's exact values were.
constexpr Inks kComposite = {255, 255, 255, 0};
constexpr Inks kKOnly = {0, 0, 0, 255};

// One situation: setup changes the defaults, expected is what the pixel at (kX, kRow) must then
// hold. The SideSettings argument is the Side of the PageSettings argument, so a change through
// either is seen in both.
struct BlackCase {
  const char* name;
  std::function<void(DocSettings&, SideSettings&, PageSettings&, TestPage&)> setup;
  Inks expected;
};
void PrintTo(const BlackCase& c, std::ostream* os) {
  *os << c.name;
}

class BlackDecisionTest : public ::testing::TestWithParam<BlackCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_P(BlackDecisionTest, SeparatesTheBlackPixel) {
  const BlackCase& c = GetParam();
  DocSettings doc = MakeDoc();
  PageSettings page = MakePage(kSide, kSide);
  // All three colours of the text, 5, 6 and 7, lie under this level. The LevelZero cases show that
  // a value equal to the level counts as black too.
  page.Side.BlackLevelB = page.Side.BlackLevelG = page.Side.BlackLevelR = 10;
  TestPage image(kSide, kSide);
  image.Fill(5, 6, 7, kText);
  // The changes must be made before the job is built, because its constructor hands doc to
  // ZStartDoc; page and image are used from StartPage on.
  c.setup(doc, page.Side, page, image);

  SeparationJob job(doc);
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(job.Strip(image), 1);
  EXPECT_EQ(InksAt(job, 0, kX, kRow), c.expected);
}

// For the case in which the defaults themselves are the situation under test.
void Nothing(DocSettings&, SideSettings&, PageSettings&, TestPage&) {}

// Area rectangles run their width along the page rows from the image's bottom (row 16), their
// height along the columns: {X, Y, Width, Height} covers rows 16 - Width - X .. 16 - X and
// columns Y .. Y + Height.
INSTANTIATE_TEST_SUITE_P(Separation, BlackDecisionTest,
                         ::testing::Values(BlackCase{"NoNonKPixelNearbyGoesToK", Nothing, kKOnly},
                                           BlackCase{"NoKindBitsIsPlain",
                                                     [](auto&, auto&, auto&, TestPage& p) {
                                                       // The neighbours stay black text. Without a kind bit
                                                       // this pixel is no candidate for K, even though its
                                                       // colour is under the level.
                                                       p.Set(kX, kRow, 5, 6, 7, 0x00);
                                                     },
                                                     kPlain},
                                           BlackCase{
                                               "LevelZeroTakesOnlyZero",
                                               [](auto&, SideSettings& s, auto&, TestPage& p) {
                                                 s.BlackLevelB = s.BlackLevelG = s.BlackLevelR = 0;
                                                 // A value of 1 is above level 0, so the text pixel
                                                 // keeps its colour: 255 - 1 = 254 in each plane.
                                                 p.Set(kX, kRow, 1, 1, 1, kText);
                                               },
                                               {254, 254, 254, 0}},
                                           BlackCase{
                                               "LevelZeroTakesZero",
                                               [](auto&, SideSettings& s, auto&, TestPage& p) {
                                                 s.BlackLevelB = s.BlackLevelG = s.BlackLevelR = 0;
                                                 p.Fill(0, 0, 0, kText);
                                               },
                                               kKOnly},
                                           BlackCase{
                                               "TwoDirectNeighboursGiveEdge200InTheSecondsColour",
                                               [](auto&, auto&, auto&, TestPage& p) {
                                                 p.Set(kX - 1, kRow, 255, 255, 255, 0xF0);
                                                 // The left neighbour is white and the upper one
                                                 // coloured. The expected inks are 255 - 10, 255 - 20
                                                 // and 255 - 30, so the upper neighbour's colour is
                                                 // taken; white would have given 0, 0, 0. Two direct
                                                 // neighbours raise K from 128 to 200.
                                                 p.Set(kX, kRow - 1, 10, 20, 30, 0xF0);
                                               },
                                               {245, 235, 225, 200}},
                                           BlackCase{"OneDirectNeighbourGivesEdge128",
                                                     [](auto&, auto&, auto&, TestPage& p) {
                                                       p.Set(kX, kRow - 1, 10, 20, 30, 0xF0);
                                                     },
                                                     {245, 235, 225, 128}},
                                           BlackCase{"NonKPixelThreeToTheRightGivesEdge128",
                                                     [](auto&, auto&, auto&, TestPage& p) {
                                                       // A pixel that does not touch the text pixel still
                                                       // makes it an edge: column 11 gives its colour, 255
                                                       // - 40 = 215 and so on, with the lighter K of 128.
                                                       p.Set(kX + 3, kRow, 40, 50, 60, 0xF0);
                                                     },
                                                     {215, 205, 195, 128}},
                                           BlackCase{"NonKPixelSixAwayIsNotSeen",
                                                     [](auto&, auto&, auto&, TestPage& p) {
                                                       // Column 14 is one step beyond the search, which
                                                       // reaches five pixels. The page's own edges do not
                                                       // count as non-K neighbours either, or no case here
                                                       // could end in K alone.
                                                       p.Set(kX + 6, kRow, 40, 50, 60, 0xF0);
                                                     },
                                                     kKOnly},
                                           BlackCase{"OutsideTheBlackAreaIsComposite",
                                                     [](auto&, SideSettings& s, auto&, auto&) {
                                                       // Covers rows 16 - 10 - 0 = 6 to 16, so row 5 lies
                                                       // just outside.
                                                       s.BlackArea = {0, 0, 10, 16};
                                                     },
                                                     kComposite},
                                           BlackCase{"OnTheBlackAreaEdgeIsInside",
                                                     [](auto&, SideSettings& s, auto&, auto&) {
                                                       // Covers rows 5 to 16 and columns 8 to 11, which
                                                       // puts the pixel on the corner of the area. Edges
                                                       // belong to a black area.
                                                       s.BlackArea = {0, kX, 11, 3};
                                                     },
                                                     kKOnly},
                                           BlackCase{"StrictlyInsideANoBlackAreaIsComposite",
                                                     [](auto&, SideSettings& s, auto&, auto&) {
                                                       s.NoBlackAreaOn[1] = 1;
                                                       // Covers rows 16 - 4 - 8 = 4 to 8 and columns 7 to
                                                       // 9, with the pixel at column 8, row 5 strictly
                                                       // between the edges.
                                                       s.NoBlackAreas[1] = {8, 7, 4, 2};
                                                     },
                                                     kComposite},
                                           BlackCase{"OnANoBlackAreaEdgeIsOutside",
                                                     [](auto&, SideSettings& s, auto&, auto&) {
                                                       s.NoBlackAreaOn[1] = 1;
                                                       // The same rows, but columns 8 to 10: the pixel lies
                                                       // on the left edge. Unlike the black area, a
                                                       // no-black area does not include its edges.
                                                       s.NoBlackAreas[1] = {8, kX, 4, 2};
                                                     },
                                                     kKOnly},
                                           BlackCase{"ANoBlackAreaThatIsOffCountsForNothing",
                                                     [](auto&, SideSettings& s, auto&, auto&) {
                                                       // NoBlackAreaOn[1] stays 0, so a rectangle that
                                                       // would cover the pixel has no effect.
                                                       s.NoBlackAreas[1] = {8, 7, 4, 2};
                                                     },
                                                     kKOnly},
                                           BlackCase{
                                               "ATurnedPageTurnsTheArea",
                                               [](auto&, SideSettings& s, PageSettings& page,
                                                  auto&) {
                                                 s.BlackArea = {
                                                     10, 0, 3,
                                                     16};  // rows 3..6 unturned, 10..13 turned
                                                 // Unturned, the area would hold row 5 and the pixel
                                                 // would go to K; the composite result shows that the
                                                 // rectangle was turned with the page.
                                                 page.Mirror = 1;
                                               },
                                               kComposite},
                                           BlackCase{
                                               "Resolution300ShrinksTheAreaToNothing",
                                               [](DocSettings& d, auto&, auto&, auto&) {
                                                 d.Resolution = 300;
                                               },
                                               kComposite},
                                           BlackCase{"AnyCompositeFlagWithAllKindsIsNonK",
                                                     [](auto&, auto&, auto&, TestPage& p) {
                                                       p.Set(kX, kRow, 5, 6, 7, 0xF1);
                                                     },
                                                     kComposite},
                                           BlackCase{"KindWithItsCompositeFlagStaysComposite",
                                                     [](auto&, auto&, auto&, TestPage& p) {
                                                       p.Set(kX, kRow, 5, 6, 7, 0x11);
                                                     },
                                                     kComposite},
                                           BlackCase{"AnotherKindsFlagDoesNotCount",
                                                     [](auto&, auto&, auto&, TestPage& p) {
                                                       p.Set(kX, kRow, 5, 6, 7, 0x21);
                                                     },
                                                     kKOnly},
                                           BlackCase{
                                               "RibbonWithoutKIsPlain",
                                               [](DocSettings& d,
                                                  auto&, auto&, auto&) { d.Ribbon = 24; },
                                               kPlain},
                                           BlackCase{"TwoSidedYmckInRibbonMode1IsComposite",
                                                     [](DocSettings& d, auto&, auto&, auto&) {
                                                       d.RibbonMode = 1;
                                                       d.Duplex = 2;
                                                     },
                                                     kComposite},
                                           BlackCase{
                                               "CmyAndKGivesBoth",
                                               [](auto&, SideSettings& s, auto&, auto&) {
                                                 // MakePage chooses K only, so that flag has to be
                                                 // cleared when the other method is set. The pixel
                                                 // then gets full colour inks and full K together.
                                                 s.BlackMethodKOnly = 0;
                                                 s.BlackMethodCmyK = 1;
                                               },
                                               {255, 255, 255, 255}},
                                           BlackCase{"BlackSettingsOffIsComposite",
                                                     [](auto&, SideSettings& s, auto&, auto&) {
                                                       s.BlackSettingsOn = 0;
                                                     },
                                                     kComposite},
                                           BlackCase{"NoMethodChosenIsPlain",
                                                     [](auto&, SideSettings& s, auto&, auto&) {
                                                       // Both method flags are now 0 while the black
                                                       // settings stay on. The pixel keeps its own colour,
                                                       // 250, 249, 248, whereas switching BlackSettingsOn
                                                       // off gives full ink in all three colours.
                                                       s.BlackMethodKOnly = 0;
                                                     },
                                                     kPlain}),
                         CaseName<BlackCase>);

class SeparationTest : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// The K border search at the image's right edge, on a page whose lines are wider than the
// image: the rows hold only the image's columns, and the unmarked map bytes right of them are no
// pixels to take a colour from.
TEST_F(SeparationTest, KBorderSearchStaysInsideTheImage) {
  PageSettings page = MakePage(16, 12);
  // The colour rows are packed 6 pixels wide while the map keeps 16 bytes per row, the line width.
  // Strip would pass a map as narrow as the image, so this test calls ZOutputStrip itself.
  page.ImageWidth = page.SourceStride = 6;
  TestPage image(6, 12);
  image.Fill(0, 0, 0, kText);
  std::vector<BYTE> map(16 * 12, 0xF0);
  for (UINT32 y = 0; y < 12; ++y)
    for (UINT32 x = 0; x < 6; ++x) map[y * 16 + x] = kText;

  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(ZOutputStrip(image.bgr.data(), 0, 12, map.data(), nullptr), 1);
  // Column 5 is the image's last one. A search that ran on into columns 6 to 10 would meet 0xF0
  // bytes and turn these pixels into edges with a lighter K; rows 1, 6 and 11 try this near the
  // top, in the middle and at the bottom.
  for (UINT32 y : {1u, 6u, 11u}) EXPECT_EQ(InksAt(job, 0, 5, y), kKOnly) << "row " << y;
}

// --- Special panels and the non-print mask over colour pixels. ---

struct OverlayCase {
  const char* name;
  SHORT ribbon;
  int firstLayer, secondLayer;  // layers filled with a value, -1 for none
  // Planes Y, M, C, K, P, Q of a pixel inside and outside the chip mask.
  BYTE masked[6], open[6];
};
void PrintTo(const OverlayCase& c, std::ostream* os) {
  *os << c.name;
}

class OverlayTest : public ::testing::TestWithParam<OverlayCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// A 900 x 600 page, narrower than the mask: the chip area (columns 579..861, rows 246..552)
// still lands on its own dots.
TEST_P(OverlayTest, LaysPanelsAndMaskOverThePixel) {
  const OverlayCase& c = GetParam();
  DocSettings doc = MakeDoc();
  doc.Ribbon = c.ribbon;
  PageSettings page = MakePage(900, 600);
  SideSettings& side = page.Side;
  side.NonPrintMaskOn = 1;
  // Type 1 chooses the chip mask; type 0, used further down for the grey side, is the stripe.
  side.NonPrintMaskType = 1;
  side.SpecialPanelsOn = 1;
  for (int layer : {c.firstLayer, c.secondLayer}) {
    if (layer < 0) continue;
    side.Layers[layer].CoverageMode = 1;
    side.Layers[layer].Value = static_cast<BYTE>(90 + layer);
  }
  TestPage image(900, 600);
  // Gives 255 - 40 = 215, 175 and 135 in the colour planes. The pixels carry no kind bit, so K
  // stays 0.
  image.Fill(40, 80, 120, 0xF0);

  SeparationJob job(doc);
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(job.Strip(image), 1);
  std::vector<BYTE> planes[6];
  // Each plane is read once: a plane holds 540000 bytes, and four points in six planes through At
  // would mean 24 reads of the file.
  for (int plane = 0; plane < 6; ++plane) planes[plane] = job.Plane(0, plane);
  auto at = [&](int plane, UINT32 x, UINT32 y) { return planes[plane][y * 900 + x]; };
  for (int plane = 0; plane < 6; ++plane) {
    // Two opposite corners of the chip area are masked, so its edges belong to the mask; the
    // points one column to the left and one row below are open.
    EXPECT_EQ(at(plane, 579, 246), c.masked[plane]) << "plane " << plane;
    EXPECT_EQ(at(plane, 861, 552), c.masked[plane]) << "plane " << plane;
    EXPECT_EQ(at(plane, 578, 246), c.open[plane]) << "plane " << plane;
    EXPECT_EQ(at(plane, 579, 553), c.open[plane]) << "plane " << plane;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Separation, OverlayTest,
    ::testing::Values(
        OverlayCase{
            "YmckPrintsNothingMasked", 0, -1, -1, {0, 0, 0, 0, 0, 0}, {215, 175, 135, 0, 0, 0}},
        OverlayCase{
            "HeatSealIsMaskedToo", 5, kLayerH, -1, {0, 0, 0, 0, 0, 0}, {215, 175, 135, 0, 90, 0}},
        OverlayCase{"IPanelReplacesColourAndKeepsItsValueMasked",
                    7,
                    kLayerI,
                    -1,
                    {0, 0, 0, 0, 91, 0},
                    {0, 0, 0, 0, 91, 0}},
        OverlayCase{"SilverWithoutIIsMasked",
                    28,
                    kLayerS,
                    -1,
                    {0, 0, 0, 0, 0, 0},
                    {215, 175, 135, 0, 92, 0}},
        OverlayCase{"IPanelReplacesColourAndSilver",
                    28,
                    kLayerS,
                    kLayerI,
                    {0, 0, 0, 0, 0, 91},
                    {0, 0, 0, 0, 0, 91}}),
    CaseName<OverlayCase>);

TEST_F(SeparationTest, RecordsAtMost950PrintedColourLines) {
  PageSettings page = MakePage(4, 1300);
  TestPage image(4, 1300);
  for (UINT32 y = 100; y <= 1200; ++y) image.Set(2, y, 255, 255, 200, 0xF0);  // C 55
  for (UINT32 y = 1210; y < 1300; ++y) image.Set(1, y, 250, 250, 250, 0xF0);  // below 20
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(job.Strip(image), 1);
  EXPECT_EQ(job.Job().FirstPrintedLine, 100);
  EXPECT_EQ(job.Job().LastPrintedLine, 1049);
  EXPECT_EQ(job.At(0, kC, 2, 1200), 55);  // written all the same
}

TEST_F(SeparationTest, PageWithoutInkUsesNoPlane) {
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(MakePage(8, 8)));
  ASSERT_EQ(job.Strip(TestPage(8, 8)), 1);
  EXPECT_EQ(job.Job().SideHasData[0], 0u);
  for (int plane = 0; plane < 6; ++plane) EXPECT_EQ(job.Job().PlaneUsed[0][plane], 0u);
  EXPECT_EQ(job.Job().FirstPrintedLine, -1);
  // The plane is still written in full, 8 x 8 zero bytes. SideHasData and PlaneUsed tell whether
  // there is ink, not whether the file has content.
  EXPECT_EQ(job.Plane(0, kY).size(), 64u);
}

// Columns past the image stay blank; an image wider than the lines is cut to them.
TEST_F(SeparationTest, SeparatesTheImageColumnsThatTheLinesHold) {
  struct Case {
    WORD imageWidth;
    UINT32 inked;
  };
  // Each round builds a new job, and the previous one is destroyed at the end of its round, so the
  // thread has one job at a time.
  for (const Case c : {Case{10, 10}, Case{20, 16}}) {
    PageSettings page = MakePage(16, 4);
    page.ImageWidth = page.SourceStride = c.imageWidth;
    TestPage image(c.imageWidth, 4);
    // Blue 0 gives full yellow, 255, so an inked column is easy to tell from a blank one. With 10
    // image columns, 10 to 15 stay 0; with 20, all 16 are inked and the last four are dropped.
    image.Fill(0, 100, 200, 0xF0);
    std::vector<BYTE> map(16 * 4, 0xF0);
    SeparationJob job(MakeDoc());
    ASSERT_TRUE(job.StartPage(page));
    ASSERT_EQ(ZOutputStrip(image.bgr.data(), 0, 4, map.data(), nullptr), 1);
    const std::vector<BYTE> yellow = job.Plane(0, kY);
    ASSERT_EQ(yellow.size(), 64u);
    for (UINT32 x = 0; x < 16; ++x)
      EXPECT_EQ(yellow[3 * 16 + x], x < c.inked ? 255 : 0)
          << "image " << c.imageWidth << " x " << x;
  }
}

TEST_F(SeparationTest, StripsAppendTheirRows) {
  TestPage image(4, 6);
  // Row y gets yellow 255 - (255 - y) = y, so every row names itself and a lost, repeated or
  // swapped row would show in the plane.
  for (UINT32 y = 0; y < 6; ++y) image.Set(0, y, BYTE(255 - y), 255, 255, 0xF0);
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(MakePage(4, 6)));
  ASSERT_EQ(job.Strip(image, 0, 2), 1);
  ASSERT_EQ(job.Strip(image, 2, 4), 1);
  EXPECT_EQ(job.Job().RowsWritten, 6u);
  EXPECT_EQ(job.Job().JobState, JobStateStrips);
  const std::vector<BYTE> yellow = job.Plane(0, kY);
  ASSERT_EQ(yellow.size(), 24u);
  for (UINT32 y = 0; y < 6; ++y) EXPECT_EQ(yellow[y * 4], y);
}

// Two-sided job, both pages of a card sent at the second: the first page waits in plane set 1.
TEST_F(SeparationTest, OddPageOfAPairGoesToPlaneSet1) {
  DocSettings doc = MakeDoc();
  doc.Duplex = 2;
  doc.UseBack = 2;
  TestPage image(4, 4);
  image.Set(1, 1, 0, 255, 255, 0xF0);
  SeparationJob job(doc);
  for (int page = 1; page <= 2; ++page) {
    ASSERT_TRUE(job.StartPage(MakePage(4, 4)));
    ASSERT_EQ(job.Strip(image), 1);
    // UseBack is 2 here, so the first page is separated into set 1 and the second into set 0,
    // which leaves the waiting page's planes untouched.
    const int set = page == 1 ? 1 : 0;
    EXPECT_EQ(job.At(set, kY, 1, 1), 255) << "page " << page;
    EXPECT_EQ(job.Job().SideHasData[set], 1u);
    EXPECT_EQ(job.Job().PlaneUsed[set][kY], 1u);
    EXPECT_EQ(job.Job().PlaneUsed[set][kM], 0u);
    if (page == 1) {
      // ZEndPage is called directly because its result matters here; SeparationJob::EndPage drops
      // it.
      EXPECT_EQ(ZEndPage(0), 0);  // held for the second page
    }
  }
  EXPECT_EQ(job.At(1, kY, 1, 1), 255);  // the first page still waits
}

TEST_F(SeparationTest, BackPageTestsBlackByTheBacksLevels) {
  DocSettings doc = MakeDoc();
  doc.Duplex = 2;
  TestPage image(kSide, kSide);
  image.Fill(5, 6, 7, kText);
  SeparationJob job(doc);
  PageSettings front = MakePage(kSide, kSide);
  ASSERT_TRUE(job.StartPage(front));
  ASSERT_EQ(job.Strip(image), 1);
  // The front keeps MakePage's levels of 0, so text of 5, 6, 7 is not black and prints in its own
  // colour. The same image on the back, with levels of 10, goes to K.
  EXPECT_EQ(InksAt(job, 0, kX, kRow), kPlain);
  job.EndPage();

  PageSettings back = front;
  back.Side.BlackLevelB = back.Side.BlackLevelG = back.Side.BlackLevelR = 10;
  ASSERT_TRUE(job.StartPage(back));
  ASSERT_EQ(job.Strip(image), 1);
  EXPECT_EQ(InksAt(job, 0, kX, kRow), kKOnly);
}

// --- Black-only sides: grey rows halftoned into K. ---

TEST_F(SeparationTest, GreyRowsAreHalftonedIntoK) {
  PageSettings page = MakePage(8, 4);
  page.Side.Monochrome = 1;
  page.Side.HalftoneMode = 2;  // threshold 101
  TestPage image(8, 4);
  // Only the blue byte reaches the grey strip. 100 lies under the threshold and prints full K; 101
  // equals it and prints nothing.
  for (UINT32 x = 0; x < 8; ++x)
    for (UINT32 y = 0; y < 4; ++y) image.Set(x, y, x < 4 ? 100 : 101, 0, 0, 0xF0);
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(job.GreyStrip(image), 1);
  const std::vector<BYTE> k = job.Plane(0, kK);
  ASSERT_EQ(k.size(), 32u);
  for (UINT32 x = 0; x < 8; ++x) EXPECT_EQ(k[2 * 8 + x], x < 4 ? 255 : 0) << x;
  // A black-only side writes no colour planes at all. The recorded printed lines count colour, so
  // they stay at -1 although K has ink.
  EXPECT_TRUE(job.Plane(0, kY).empty());
  EXPECT_EQ(job.Job().SideHasData[0], 1u);
  EXPECT_EQ(job.Job().PlaneUsed[0][kK], 1u);
  EXPECT_EQ(job.Job().FirstPrintedLine, -1);
}

TEST_F(SeparationTest, GreyPageWithoutInkUsesNoPlaneEvenWithASpecialPanel) {
  DocSettings doc = MakeDoc();
  doc.Ribbon = 5;  // YMCKH
  PageSettings page = MakePage(8, 4);
  page.Side.Monochrome = 1;
  page.Side.HalftoneMode = 2;
  page.Side.SpecialPanelsOn = 1;
  page.Side.Layers[kLayerH].CoverageMode = 1;
  page.Side.Layers[kLayerH].Value = 60;
  SeparationJob job(doc);
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(job.GreyStrip(TestPage(8, 4)), 1);
  EXPECT_EQ(job.Job().SideHasData[0], 0u);
  for (int plane = 0; plane < 6; ++plane) EXPECT_EQ(job.Job().PlaneUsed[0][plane], 0u);
  // The H layer fills its plane with 60 even so, but without K ink neither the side nor that plane
  // is marked as used.
  EXPECT_EQ(job.At(0, kP, 3, 3), 60);
  EXPECT_EQ(job.At(0, kK, 3, 3), 0);
}

TEST_F(SeparationTest, GreyMaskedDotsPrintNoK) {
  PageSettings page = MakePage(kMaskWidthForTest, 300);
  page.Side.Monochrome = 1;
  page.Side.HalftoneMode = 2;
  page.Side.NonPrintMaskOn = 1;
  page.Side.NonPrintMaskType = 0;  // stripe, columns 118..415
  TestPage image(kMaskWidthForTest, 300);
  image.Fill(0, 0, 0, 0xF0);
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(job.GreyStrip(image), 1);
  const std::vector<BYTE> k = job.Plane(0, kK);
  // Black everywhere would print K in every dot. The stripe's left edge is checked in the first
  // row and its right edge in the last, and both edge columns belong to the mask.
  EXPECT_EQ(k[117], 255);
  EXPECT_EQ(k[118], 0);
  EXPECT_EQ(k[299 * kMaskWidthForTest + 415], 0);
  EXPECT_EQ(k[299 * kMaskWidthForTest + 416], 255);
}

// --- Refused strips. ---

TEST_F(SeparationTest, WithoutAJobNothingIsDone) {
  TestPage image(4, 4);
  EXPECT_EQ(ZOutputStrip(image.bgr.data(), 0, 4, image.map.data(), nullptr), 0);
  // A strip without a job returns 0 like a refused one, but leaves no error behind.
  EXPECT_EQ(ZGetLastError(), 0);
}

TEST_F(SeparationTest, StripOutOfOrderIsRefused) {
  TestPage image(4, 4);
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(MakePage(4, 4)));
  job.EndPage();
  EXPECT_EQ(job.Strip(image), 0);
  // The page has ended, so the strip comes in the wrong state. The error is recorded on the job,
  // and the state stays as it was.
  EXPECT_EQ(job.Job().LastError, JobErrorOutOfOrder);
  EXPECT_EQ(job.Job().JobState, JobStatePageEnded);
}

TEST_F(SeparationTest, StripThatDoesNotFitThePageIsRefused) {
  struct Case {
    const char* name;
    UINT32 firstRow, rowCount;
    bool nullRows;
  };
  // The image has 8 rows for a page of 4 lines, so the strips that are too long still point at
  // rows that exist in memory.
  TestPage image(4, 8);
  for (const Case c : {Case{"past the last line", 2, 4, false},
                       Case{"more rows than lines", 0, 5, false}, Case{"no rows", 0, 4, true}}) {
    SeparationJob job(MakeDoc());
    ASSERT_TRUE(job.StartPage(MakePage(4, 4)));
    EXPECT_EQ(ZOutputStrip(c.nullRows ? nullptr : image.bgr.data(), c.firstRow, c.rowCount,
                           image.map.data(), nullptr),
              0)
        << c.name;
    EXPECT_EQ(job.Job().LastError, JobErrorBadRecord) << c.name;
    EXPECT_EQ(job.Job().RowsWritten, 0u) << c.name;
    // A refused strip leaves the page as it was: no rows counted and the state still that of a
    // page just started.
    EXPECT_EQ(job.Job().JobState, JobStatePageStarted) << c.name;
  }
}

TEST_F(SeparationTest, StripsThatOverfillThePageAreRefused) {
  TestPage image(4, 4);
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(MakePage(4, 4)));
  ASSERT_EQ(job.Strip(image), 1);
  // Row 0 with one row would fit the page taken alone. It is refused because all 4 lines are
  // already written and a fifth would follow.
  EXPECT_EQ(job.Strip(image, 0, 1), 0);
  EXPECT_EQ(job.Job().LastError, JobErrorBadRecord);
  EXPECT_EQ(job.Job().RowsWritten, 4u);
}

// A layer that prints only companion images, on a page that has none.
TEST_F(SeparationTest, SpecialPlaneThatCannotBeBuiltRefusesTheStrip) {
  DocSettings doc = MakeDoc();
  doc.Ribbon = 5;
  PageSettings page = MakePage(4, 4);
  page.Side.SpecialPanelsOn = 1;
  page.Side.Layers[kLayerH].CoverageMode = 4;
  SeparationJob job(doc);
  ASSERT_TRUE(job.StartPage(page));
  EXPECT_EQ(job.Strip(TestPage(4, 4)), 0);
  EXPECT_EQ(job.Job().LastError, 0);
  // Unlike the refusals above, this one comes after the job has moved on to the strips state, and
  // it sets no error. The empty yellow plane shows that no colour was written before the special
  // plane failed.
  EXPECT_EQ(job.Job().JobState, JobStateStrips);
  EXPECT_TRUE(job.Plane(0, kY).empty());
}

// The whole road of one page: separated, then sent by ZEndPage, read back from the printer.
TEST_F(SeparationTest, SeparatedPageReachesThePrinter) {
  DocSettings doc = MakeDoc();
  doc.Ribbon = 5;  // YMCKH
  doc.CompressData = 1;
  constexpr UINT32 kCard = 24;
  PageSettings page = MakePage(kCard, kCard);
  page.Side.SpecialPanelsOn = 1;
  page.Side.Layers[kLayerH].CoverageMode = 1;
  page.Side.Layers[kLayerH].Value = 77;
  TestPage image(kCard, kCard);
  image.Fill(100, 64, 128, 0xF0);
  // The text is a 16 x 16 square in columns and rows 4 to 19, with the background on all sides, so
  // the K border runs right round it.
  for (UINT32 y = 4; y < 20; ++y)
    for (UINT32 x = 4; x < 20; ++x) image.Set(x, y, 0, 0, 0, kText);

  SeparationJob job(doc);
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(job.Strip(image), 1);
  ASSERT_GT(ZEndPage(1), 0);
  sim::stream::Stream stream;
  sim::stream::Error error;
  const std::vector<uint8_t> output = winplat::testing::PrinterOutput(job.PrinterName());
  ASSERT_TRUE(sim::stream::ReadStream(output, stream, error)) << error.message;
  ASSERT_EQ(stream.cards.size(), 1u);
  ASSERT_EQ(stream.cards[0].sides.size(), 1u);
  const std::vector<sim::stream::Panel>& panels = stream.cards[0].sides[0].panels;
  ASSERT_EQ(panels.size(), 5u);
  const char* names[] = {"Yellow", "Magenta", "Cyan", "Black", "HeatSeal"};
  for (size_t i = 0; i < panels.size(); ++i) {
    EXPECT_EQ(panels[i].header.name, names[i]);
    // The job asks for compressed data, so a full 24 x 24 = 576 bytes per panel also shows that
    // the stream was unpacked to whole planes.
    ASSERT_EQ(panels[i].plane.size(), size_t{kCard} * kCard) << names[i];
  }
  auto count = [](const std::vector<uint8_t>& plane, uint8_t value) {
    return std::count(plane.begin(), plane.end(), value);
  };
  // Text pixels more than five pixels inside the text go to K alone; the others keep the
  // background's colour under a lighter K.
  EXPECT_EQ(count(panels[3].plane, 255), 6 * 6);
  // The square has 256 text pixels. Columns and rows 9 to 14 are out of the search's reach, 36
  // pixels of K alone, which leaves 220 edge pixels at 128 or 200.
  EXPECT_EQ(count(panels[3].plane, 128) + count(panels[3].plane, 200), 16 * 16 - 6 * 6);
  EXPECT_EQ(count(panels[0].plane, 0), 6 * 6);
  // 255 - 100 = 155 is the background's yellow. The edge pixels take it over too, so 576 - 36 =
  // 540 pixels hold it.
  EXPECT_EQ(count(panels[0].plane, 155), kCard * kCard - 6 * 6);
  EXPECT_EQ(count(panels[4].plane, 77), kCard * kCard);
}

}  // namespace
