/*
 * Checks the one-byte-per-dot planes built for a page's special layers, and the non-print mask
 * that a layer may take its dots from. Tests fill in a page, start it in a SeparationJob, call the
 * builder and compare single dots. Images reach the builder as files: the bitmap is written to a
 * temporary file, and its path goes into the page settings or, for a companion program, into the
 * printer's data. The mask has to be built before a layer that covers it, because the layer's
 * builder is handed the mask's bytes.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <wide_string.h>
#include <winspool.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "separation_support.h"
#include "layer_panels/layer_panels.h"
#include "unique_printer.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

namespace {

using separation_test::MakeBmp;
using separation_test::MakeDoc;
using separation_test::MakePage;
using separation_test::SeparationJob;
using separation_test::WriteTempFile;

// Small enough to check every dot; the black half is columns 0 to 3, the white half 4 to 7.
constexpr UINT32 kWidth = 8, kLines = 4;
// Neither 0 nor 255, so a dot that took the layer's value cannot be mistaken for plain black or
// white.
constexpr BYTE kValue = 180;

// A bitmap of the page's size whose left half is black and right half white.
std::vector<BYTE> HalfBlack(WORD bits) {
  const std::vector<DWORD> palette = bits == 1   ? std::vector<DWORD>{0x000000, 0xFFFFFF}
                                     : bits == 4 ? std::vector<DWORD>(16, 0x000000)
                                                 : std::vector<DWORD>{};
  // At 24 bits the callback returns a colour, at the lower depths an index into the palette above.
  // Black is therefore index 0 in the 1-bit bitmap.
  return MakeBmp(kWidth, kLines, bits, palette, [bits](LONG x, LONG) -> DWORD {
    const bool black = x < LONG(kWidth / 2);
    if (bits == 24) return black ? 0x000000 : 0xFFFFFF;
    return black ? 0 : 1;  // palette index
  });
}

// One set of layer settings with the outcome expected; left and right count only when the result
// is Built.
struct PlaneCase {
  const char* name;
  int layer;
  SHORT mode, coverageColor;
  std::function<std::vector<BYTE>()> bitmap;  // written to the layer's ImagePath; none: empty path
  SpecialPlane result;
  BYTE left, right;  // plane bytes over the bitmap's black and white halves
};
void PrintTo(const PlaneCase& c, std::ostream* os) {
  *os << c.name;
}

class SpecialPlaneTest : public ::testing::TestWithParam<PlaneCase> {
 protected:
  // As a member it is set up before the test body and outlives the job that the body creates.
  winplat::testing::ScopedMachine machine_;
};

TEST_P(SpecialPlaneTest, BuildsTheLayersPlane) {
  const PlaneCase& c = GetParam();
  PageSettings page = MakePage(kWidth, kLines);
  LayerSettings& layer = page.Side.Layers[c.layer];
  layer.Value = kValue;
  layer.CoverageMode = c.mode;
  layer.CoverageColor = c.coverageColor;
  // A nullptr in the table makes an empty function, which leaves the layer without an image path.
  if (c.bitmap) {
    const WideString path = WriteTempFile(TEXT("layer.bmp"), c.bitmap());
    // Copies the characters without a terminator, so ImagePath must already be zero behind them.
    std::copy(path.begin(), path.end(), layer.ImagePath);
  }
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(page));
  std::vector<BYTE> plane;
  ASSERT_EQ(BuildSpecialPanelPlane(job.Job(), c.layer, page.Side, nullptr, plane), c.result);
  // Without a built plane there are no bytes to compare.
  if (c.result != SpecialPlane::Built) return;
  ASSERT_EQ(plane.size(), size_t{kWidth} * kLines);
  for (UINT32 y = 0; y < kLines; ++y) {
    for (UINT32 x = 0; x < kWidth; ++x)
      EXPECT_EQ(plane[y * kWidth + x], x < kWidth / 2 ? c.left : c.right) << x << ", " << y;
  }
}

std::vector<BYTE> Missing() {
  return {};  // an empty file: not a bitmap
}

// Mode 1 fills the page with the value; mode 2 prints where the bitmap matches CoverageColor,
// black reading as 1 and white as 0. With colour 1 the black half gets 180 and the white half 0,
// with colour 0 the other way round. A bitmap that reads as zero throughout therefore fills the
// page for colour 0, as in the 4-bit case, and prints nothing for colour 1, as in the unreadable
// one.
INSTANTIATE_TEST_SUITE_P(
    SpecialPanels, SpecialPlaneTest,
    ::testing::Values(
        PlaneCase{"ModeNoneHasNoPlane", kLayerS, 0, 0, nullptr, SpecialPlane::Absent, 0, 0},
        PlaneCase{"FullPageTakesTheValue", kLayerS, 1, 0, nullptr, SpecialPlane::Built, kValue,
                  kValue},
        PlaneCase{"FullPageTakesTheValueWhateverTheColour", kLayerS, 1, 1, nullptr,
                  SpecialPlane::Built, kValue, kValue},
        PlaneCase{"OneBitBlackPrintsForCoverageColour1", kLayerS, 2, 1, [] { return HalfBlack(1); },
                  SpecialPlane::Built, kValue, 0},
        PlaneCase{"OneBitWhitePrintsForCoverageColour0", kLayerS, 2, 0, [] { return HalfBlack(1); },
                  SpecialPlane::Built, 0, kValue},
        PlaneCase{"TwentyFourBitBlackTakesTheSecondEntry", kLayerF, 2, 1,
                  [] { return HalfBlack(24); }, SpecialPlane::Built, kValue, 0},
        PlaneCase{"FourBitReadsAsZero", kLayerS, 2, 0, [] { return HalfBlack(4); },
                  SpecialPlane::Built, kValue, kValue},
        PlaneCase{"UnreadableFileReadsAsZero", kLayerS, 2, 1, Missing, SpecialPlane::Built, 0, 0},
        PlaneCase{"HeatSealWithoutAPathFillsThePage", kLayerH, 2, 1, nullptr, SpecialPlane::Built,
                  kValue, kValue},
        PlaneCase{"OtherLayerWithoutAPathHasNoPlane", kLayerS, 2, 1, nullptr, SpecialPlane::Absent,
                  0, 0},
        PlaneCase{"CompanionOnlyWithoutACompanionImageFails", kLayerI, 4, 0, nullptr,
                  SpecialPlane::Failed, 0, 0},
        PlaneCase{"UnknownModeFails", kLayerI, 7, 0, nullptr, SpecialPlane::Failed, 0, 0}),
    [](const ::testing::TestParamInfo<PlaneCase>& param) { return std::string(param.param.name); });

class SpecialPanelsTest : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// A companion program's image for page 2, layer S, replaces what the layer's mode gives.
TEST_F(SpecialPanelsTest, CompanionImageOfThePageTakesPrecedence) {
  // The document name is part of the key under which the companion's value is stored, so it must
  // be the same \"Badge\" in both places.
  DocSettings doc = MakeDoc();
  WideStringView name = TEXT("Badge");
  std::copy(name.begin(), name.end(), doc.DocumentName);
  PageSettings page = MakePage(kWidth, kLines);
  LayerSettings& layer = page.Side.Layers[kLayerS];
  layer.Value = kValue;
  layer.CoverageColor = 1;
  layer.HalftoneMethod = 2;  // threshold: black (grey 255) gives dots, white none
  SeparationJob job(doc);

  // The companion program writes through a handle of its own.
  UniquePrinterHandle companion;
  // Writing printer data needs administrative access to the printer, which a handle opened with
  // default access does not carry.
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(
      OpenPrinterW(const_cast<LPWSTR>(job.PrinterName().c_str()), companion.Put(), &access));
  const WideString image = WriteTempFile(TEXT("silver.bmp"), HalfBlack(24));
  // The size is in bytes and includes the terminating NUL, as REG_SZ data requires.
  ASSERT_EQ(SetPrinterDataExW(companion.Get(), TEXT("CE_Data\\Badge"), TEXT("2_S_1"), REG_SZ,
                              reinterpret_cast<LPBYTE>(const_cast<WCHAR*>(image.c_str())),
                              DWORD((image.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  companion.Reset();

  std::vector<BYTE> plane;
  ASSERT_TRUE(job.StartPage(page));
  // Page 1 has no companion image, and the layer's own settings give no plane.
  EXPECT_EQ(BuildSpecialPanelPlane(job.Job(), kLayerS, page.Side, nullptr, plane),
            SpecialPlane::Absent);
  job.EndPage();
  // The second start makes this page 2, the number in the value's name.
  ASSERT_TRUE(job.StartPage(page));
  ASSERT_EQ(BuildSpecialPanelPlane(job.Job(), kLayerS, page.Side, nullptr, plane),
            SpecialPlane::Built);
  // Row 1, first and last column: the black half takes the layer's value, the white half stays
  // empty.
  EXPECT_EQ(plane[1 * kWidth + 0], kValue);
  EXPECT_EQ(plane[1 * kWidth + kWidth - 1], 0);
  // The image was stored for layer S, so layer H on the same page gets nothing from it.
  EXPECT_EQ(BuildSpecialPanelPlane(job.Job(), kLayerH, page.Side, nullptr, plane),
            SpecialPlane::Absent);
}

// --- The non-print mask. ---

struct MaskCase {
  const char* name;
  SHORT type;
  // Dots as x, y pairs: masked ones lie on the area's corners, open ones one step outside.
  std::vector<std::pair<UINT32, UINT32>> masked, open;
};
void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

class NonPrintMaskTest : public ::testing::TestWithParam<MaskCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_P(NonPrintMaskTest, MarksTheArea) {
  const MaskCase& c = GetParam();
  PageSettings page = MakePage(kMaskWidth, kMaskHeight);
  page.Side.NonPrintMaskOn = 1;
  page.Side.NonPrintMaskType = c.type;
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(page));
  std::vector<BYTE> mask;
  ASSERT_TRUE(BuildNonPrintMask(job.Job(), page.Side, mask));
  // The mask has the card's size and one byte per dot, so row y starts at y * kMaskWidth.
  ASSERT_EQ(mask.size(), kMaskBytes);
  for (auto [x, y] : c.masked) EXPECT_EQ(mask[y * kMaskWidth + x], 255) << x << ", " << y;
  for (auto [x, y] : c.open) EXPECT_EQ(mask[y * kMaskWidth + x], 0) << x << ", " << y;
}

// Both chip areas are 283 dots wide and 307 high, for example 861 - 579 + 1 = 283. The turned one
// is the first after a half turn: 579 + 743 and 861 + 461 both give 1322, 246 + 1865 and 552 +
// 1559 both give 2111.
INSTANTIATE_TEST_SUITE_P(
    SpecialPanels, NonPrintMaskTest,
    ::testing::Values(
        MaskCase{"MagneticStripe", 0, {{118, 0}, {415, 2111}}, {{117, 0}, {416, 2111}}},
        MaskCase{"Chip", 1, {{579, 246}, {861, 552}}, {{578, 246}, {579, 553}}},
        MaskCase{"ChipTurned", 2, {{461, 1559}, {743, 1865}}, {{460, 1559}, {743, 1866}}}),
    [](const ::testing::TestParamInfo<MaskCase>& param) { return std::string(param.param.name); });

TEST_F(SpecialPanelsTest, SideWithoutAMaskHasNone) {
  struct Case {
    const char* name;
    SHORT on, type;
  };
  // The first case keeps type 1, which gives a chip mask when switched on, so that the switch
  // alone decides.
  for (const Case c :
       {Case{"off", 0, 1}, Case{"user bitmap without a path", 1, 3}, Case{"unknown type", 1, 4}}) {
    PageSettings page = MakePage(kWidth, kLines);
    page.Side.NonPrintMaskOn = c.on;
    page.Side.NonPrintMaskType = c.type;
    SeparationJob job(MakeDoc());
    ASSERT_TRUE(job.StartPage(page));
    std::vector<BYTE> mask;
    EXPECT_FALSE(BuildNonPrintMask(job.Job(), page.Side, mask)) << c.name;
  }
}

// A user's mask bitmap of the card's size, marked in its top-left corner: a portrait page draws
// it turned unless the page itself is turned, a landscape page the other way round.
TEST_F(SpecialPanelsTest, UserMaskIsTurnedByOrientationAndPageTurn) {
  const WideString path =
      WriteTempFile(TEXT("mask.bmp"), MakeBmp(kMaskWidth, kMaskHeight, 1, {0x000000, 0xFFFFFF},
                                         [](LONG x, LONG y) -> DWORD { return x < 10 && y < 10; }));
  struct Case {
    BYTE orientation;
    DWORD mirror;
    bool turned;
  };
  for (const Case c : {Case{1, 0, true}, Case{1, 1, false}, Case{2, 0, false}, Case{2, 1, true}}) {
    PageSettings page = MakePage(kWidth, kLines);
    page.Orientation = c.orientation;
    page.Mirror = c.mirror;
    page.Side.NonPrintMaskOn = 1;
    page.Side.NonPrintMaskType = 3;
    std::copy(path.begin(), path.end(), page.Side.NonPrintMaskPath);
    SeparationJob job(MakeDoc());
    ASSERT_TRUE(job.StartPage(page));
    std::vector<BYTE> mask;
    ASSERT_TRUE(BuildNonPrintMask(job.Job(), page.Side, mask));
    // A set bit takes palette entry 0 (black, grey 0): the marked corner is the one left open.
    const BYTE topLeft = mask[5 * kMaskWidth + 5],
               bottomRight = mask[kMaskBytes - 5 * kMaskWidth - 6];
    // The second dot is the first after a half turn: kMaskBytes - 5 * kMaskWidth - 6 is column
    // kMaskWidth - 6 of row kMaskHeight - 6, five dots in from the opposite corner.
    EXPECT_EQ(topLeft, c.turned ? 255 : 0) << int(c.orientation) << " " << c.mirror;
    EXPECT_EQ(bottomRight, c.turned ? 0 : 255) << int(c.orientation) << " " << c.mirror;
  }
}

// A layer covering the non-print mask gets the mask's dots where they lie on the card, on a
// page of any width.
TEST_F(SpecialPanelsTest, LayerOverTheMaskTakesTheMasksDots) {
  // The page is 500 dots wide, unlike the mask, so the two have different row lengths. Dot 118 of
  // row 39 is at 39 * 500 + 118 = 19618 in the plane, but at 39 * kMaskWidth + 118 in the mask.
  PageSettings page = MakePage(500, 40);
  page.Side.NonPrintMaskOn = 1;
  page.Side.NonPrintMaskType = 0;
  page.Side.Layers[kLayerH].CoverageMode = 3;
  SeparationJob job(MakeDoc());
  ASSERT_TRUE(job.StartPage(page));
  std::vector<BYTE> mask, plane;
  ASSERT_TRUE(BuildNonPrintMask(job.Job(), page.Side, mask));
  ASSERT_EQ(BuildSpecialPanelPlane(job.Job(), kLayerH, page.Side, mask.data(), plane),
            SpecialPlane::Built);
  // The first row would match even if the builder used the wrong row length; the last row would
  // not. The dots carry the mask's 255, as no Value is set on the layer.
  for (UINT32 y : {0u, 39u}) {
    EXPECT_EQ(plane[y * 500 + 117], 0);
    EXPECT_EQ(plane[y * 500 + 118], 255);
    EXPECT_EQ(plane[y * 500 + 415], 255);
    EXPECT_EQ(plane[y * 500 + 416], 0);
  }
}

}  // namespace
