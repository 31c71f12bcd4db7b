// The printed cards as a user looks at them: the sample card's text set as its face sets it,
// and a landscape card's previews saved landscape, the way a person holds that card.
#include <gtest/gtest.h>
#include <winplat_testing/addresses.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/pictures.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "card_print.h"
#include "sample_card.h"

namespace {

using printer_core::Image;

constexpr SIZEL kLandscapePage = {2112, 1324};

bool Dark(const Image& image, LONG x, LONG y) {
  const BYTE* p = image.bits.data() + static_cast<size_t>(y) * image.Stride() + x * 3;
  return p[0] < 160 || p[1] < 160 || p[2] < 160;
}

// Prints on the machine of the calling test; the card images go into the test's pictures.
v820::CardResult Print(const winplat::testing::ScopedMachine& machine,
                       const printer_core::Document& document, const std::string& pictures,
                       std::function<void(PrivateDevmode&)> settings = nullptr) {
  v820::CardJob job{.root = machine.Root(),
                    .out = winplat::testing::TestPicturePath(pictures),
                    .address = winplat::testing::FreeLoopbackAddress(),
                    .link = v820::Link::Usb,
                    .settings = std::move(settings)};
  return v820::PrintCard(job, document);
}

std::optional<Image> Preview(const v820::CardResult& result, const std::string& side) {
  for (const v820sim::CardImage& image : result.images) {
    if (image.side != side || image.panel != "preview") continue;
    std::string error;
    auto read = printer_core::ReadPng(image.file, &error);
    EXPECT_TRUE(read) << error;
    return read;
  }
  ADD_FAILURE() << "no " << side << " preview";
  return std::nullopt;
}

// The gaps between the runs of inked columns across the rows top..bottom.
std::vector<LONG> ColumnGaps(const Image& image, LONG top, LONG bottom) {
  std::vector<LONG> gaps;
  LONG lastInk = -1;
  for (LONG x = 0; x < image.width; ++x) {
    bool ink = false;
    for (LONG y = top; y < bottom && !ink; ++y) ink = Dark(image, x, y);
    if (!ink) continue;
    if (lastInk >= 0 && x > lastInk + 1) gaps.push_back(x - lastInk - 1);
    lastInk = x;
  }
  return gaps;
}

// "V820 SAMPLE CARD" on the back: its letters close together as Arial sets them, the two word
// spaces the only wide gaps (a fixed advance spaced every letter apart: "V 8 2 0").
TEST(CardLooks, TheSampleCardsTextIsSetByItsFace) {
  const winplat::testing::ScopedMachine machine;
  const v820::CardResult result = Print(machine, SampleCard(), "sample-card");
  ASSERT_TRUE(result.ok) << result.error;
  const std::optional<Image> back = Preview(result, "back");
  ASSERT_TRUE(back);
  // The heading's rows: the first run of inked rows from the top.
  LONG top = -1, bottom = -1;
  for (LONG y = 0; y < back->height && bottom < 0; ++y) {
    bool ink = false;
    for (LONG x = 0; x < back->width && !ink; ++x) ink = Dark(*back, x, y);
    if (ink && top < 0) top = y;
    if (!ink && top >= 0) bottom = y;
  }
  ASSERT_GT(top, 0);
  ASSERT_GT(bottom, top);
  std::vector<LONG> gaps = ColumnGaps(*back, top, bottom);
  ASSERT_GE(gaps.size(), 10u);
  const LONG height = bottom - top;
  std::vector<LONG> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  const LONG letterGap = sorted[sorted.size() / 2];
  EXPECT_LE(letterGap, height / 4) << "letters stand apart";
  const long words = std::count_if(gaps.begin(), gaps.end(), [&](LONG g) { return g > height / 3; });
  EXPECT_EQ(words, 2) << "the word spaces of \"V820 SAMPLE CARD\"";

  // The line as long as Arial sets it at its height, its last letter whole.
  LOGFONTW log{};
  log.lfHeight = 64;
  log.lfWeight = FW_BOLD;
  std::copy_n(u"Arial", 6, log.lfFaceName);
  HFONT font = CreateFontIndirectW(&log);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const std::u16string heading = u"V820 SAMPLE CARD";
  SIZE extent{};
  GetTextExtentPoint32W(dc, heading.c_str(), static_cast<int>(heading.size()), &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  LONG left = back->width, right = 0;
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = 0; x < back->width; ++x)
      if (Dark(*back, x, y)) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
  EXPECT_NEAR(right - left, extent.cx, height / 8);
}

// A landscape page with a mark in its top-left corner: red on the front, black on the back.
printer_core::Page MarkedPage(ULONG mark) {
  Image image = Image::Blank(kLandscapePage.cx, kLandscapePage.cy);
  for (LONG y = 80; y < 380; ++y)
    for (LONG x = 80; x < 380; ++x) image.SetPixel(x, y, mark);
  printer_core::ImageObject object;
  object.image = std::move(image);
  object.dest = {0, 0, kLandscapePage.cx, kLandscapePage.cy};
  printer_core::Page page;
  page.objects.emplace_back(std::move(object));
  return page;
}

// What a side of the card shows: its page's mark upright (top-left) or turned (bottom-right).
struct Shows {
  const char* side;
  bool upright;
};

struct HeldCase {
  const char* name;
  bool twoSided;
  SHORT rotate;   // the private turn option
  SHORT useBack;  // the private choice of faces
  std::vector<Shows> sides;
};

class LandscapePreview : public ::testing::TestWithParam<HeldCase> {};

// Each side's preview is landscape and shows its mark as the page's sample picture draws that
// side: upright unless the turn option turns it.
TEST_P(LandscapePreview, ShowsEachSideAsTheCardIsHeld) {
  const HeldCase& c = GetParam();
  const winplat::testing::ScopedMachine machine;
  printer_core::Document document{.name = u"landscape", .pageSize = kLandscapePage, .pages = {}};
  document.pages.push_back(MarkedPage(0xE02020));
  if (c.twoSided) document.pages.push_back(MarkedPage(0x000000));
  const v820::CardResult result =
      Print(machine, document, std::string("landscape-") + c.name, [&c](PrivateDevmode& dm) {
        dm.Rotate = c.rotate;
        dm.UseBack = c.useBack;
      });
  ASSERT_TRUE(result.ok) << result.error;
  for (const Shows& shows : c.sides) {
    SCOPED_TRACE(shows.side);
    const std::optional<Image> preview = Preview(result, shows.side);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, kLandscapePage.cx);
    EXPECT_EQ(preview->height, kLandscapePage.cy);
    RECTL mark = {preview->width, preview->height, 0, 0};
    for (LONG y = 0; y < preview->height; ++y)
      for (LONG x = 0; x < preview->width; ++x)
        if (Dark(*preview, x, y)) {
          mark.left = std::min(mark.left, x);
          mark.top = std::min(mark.top, y);
          mark.right = std::max(mark.right, x + 1);
          mark.bottom = std::max(mark.bottom, y + 1);
        }
    EXPECT_GT(mark.right - mark.left, 200);
    if (shows.upright) {
      EXPECT_LT(mark.right, preview->width / 4) << "the mark on the left";
      EXPECT_LT(mark.bottom, preview->height / 3) << "the mark at the top";
    } else {
      EXPECT_GT(mark.left, preview->width * 3 / 4) << "the mark on the right";
      EXPECT_GT(mark.top, preview->height * 2 / 3) << "the mark at the bottom";
    }
  }
}

// As the "Card && Ribbon" page's landscape samples draw the card for each turn option.
INSTANTIATE_TEST_SUITE_P(
    CardLooks, LandscapePreview,
    ::testing::Values(
        HeldCase{"OneSided", false, 4, 0, {{"front", true}}},
        HeldCase{"OneSidedTurned", false, 1, 0, {{"front", false}}},
        HeldCase{"OneSidedOnTheBack", false, 4, 1, {{"back", true}}},
        HeldCase{"TwoSided", true, 0, 0, {{"front", true}, {"back", true}}},
        HeldCase{"TwoSidedFrontTurned", true, 1, 0, {{"front", false}, {"back", true}}},
        HeldCase{"TwoSidedBackTurned", true, 2, 0, {{"front", true}, {"back", false}}},
        HeldCase{"TwoSidedBothTurned", true, 3, 0, {{"front", false}, {"back", false}}},
        HeldCase{"TwoSidedNoneTurned", true, 4, 0, {{"front", true}, {"back", true}}}),
    [](const ::testing::TestParamInfo<HeldCase>& param) { return std::string(param.param.name); });

}  // namespace
