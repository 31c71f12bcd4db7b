// The cards `v820` prints, as a user looks at them: the previews upright as the finished card
// shows each side, a landscape image on a landscape page with its proportions kept.
#include <gtest/gtest.h>
#include <png.h>
#include <winplat_testing/addresses.h>
#include <winplat_testing/machine.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "card_print.h"
#include "sample_card.h"

namespace {

using printer_core::Image;

enum class Way { Upright, Turned, Unclear };

const char* Name(Way way) {
  return way == Way::Upright ? "upright" : way == Way::Turned ? "turned" : "unclear";
}

struct Rgb {
  int r, g, b;
};

Rgb At(const Image& image, LONG x, LONG y) {
  const BYTE* p = image.bits.data() + static_cast<size_t>(y) * image.Stride() + x * 3;
  return {p[2], p[1], p[0]};
}

double RowLight(const Image& image, LONG y) {
  double sum = 0;
  for (LONG x = 0; x < image.width; ++x) {
    const Rgb c = At(image, x, y);
    sum += c.r + c.g + c.b;
  }
  return sum / image.width;
}

// The sample photo: its sky (the light rows) above the hills, the sun in the top-right
// quarter; both the other way round when the side is turned by 180 degrees.
Way PhotoWay(const Image& image) {
  const LONG third = image.height / 3;
  double top = 0, bottom = 0;
  for (LONG y = 0; y < third; ++y) {
    top += RowLight(image, y);
    bottom += RowLight(image, image.height - 1 - y);
  }
  long sun[2][2] = {};  // [bottom half][right half]
  for (LONG y = 0; y < image.height; ++y)
    for (LONG x = 0; x < image.width; ++x) {
      const Rgb c = At(image, x, y);
      if (c.r > 180 && c.g > 150 && c.b < 130) ++sun[y >= image.height / 2][x >= image.width / 2];
    }
  const long all = sun[0][0] + sun[0][1] + sun[1][0] + sun[1][1];
  if (all < 1000) return Way::Unclear;
  if (top > bottom && sun[0][1] > all * 9 / 10) return Way::Upright;
  if (bottom > top && sun[1][0] > all * 9 / 10) return Way::Turned;
  return Way::Unclear;
}

// The sample back: lines of text, then a bar code, the tallest block of dark rows. A row is
// dark where any pixel is well below the card's white: the lighter K that borders a K-only
// area (most of a thin glyph's stroke, the bar code's top rows) counts as ink.
Way BackWay(const Image& image) {
  struct Run {
    LONG top, rows;
  };
  std::vector<Run> runs;
  for (LONG y = 0; y < image.height; ++y) {
    bool dark = false;
    for (LONG x = 0; x < image.width && !dark; ++x) dark = At(image, x, y).g < 160;
    if (!dark) continue;
    if (!runs.empty() && runs.back().top + runs.back().rows == y)
      ++runs.back().rows;
    else
      runs.push_back({y, 1});
  }
  if (runs.size() < 2) return Way::Unclear;
  const auto bars = std::max_element(runs.begin(), runs.end(),
                                     [](const Run& a, const Run& b) { return a.rows < b.rows; });
  if (bars == runs.end() - 1) return Way::Upright;
  if (bars == runs.begin()) return Way::Turned;
  return Way::Unclear;
}

// Prints on the machine of the calling test (one machine a print), the simulated printer on
// an address of the tests' allocator.
v820::CardResult Print(const winplat::testing::ScopedMachine& machine,
                       const printer_core::Document& document, v820::Link link = v820::Link::Usb,
                       std::function<void(PrivateDevmode&)> settings = nullptr) {
  v820::CardJob job{.root = machine.Root(),
                    .out = machine.Root() / "cards",
                    .address = winplat::testing::FreeLoopbackAddress(),
                    .link = link,
                    .settings = std::move(settings)};
  return v820::PrintCard(job, document);
}

std::optional<Image> Picture(const v820::CardResult& result, const std::string& side,
                             const std::string& panel) {
  for (const v820sim::CardImage& image : result.images) {
    if (image.side != side || image.panel != panel) continue;
    std::string error;
    auto read = printer_core::ReadPng(image.file, &error);
    EXPECT_TRUE(read) << error;
    return read;
  }
  ADD_FAILURE() << "no " << side << " " << panel << " picture";
  return std::nullopt;
}

// What one side of the card shows: the sample's photo page or its text page, and which way.
struct Shows {
  const char* side;
  bool photo;
  Way way;
};

struct TurnCase {
  const char* name;  // of the test
  bool twoSided;
  SHORT rotate;   // the private turn option
  SHORT useBack;  // the private choice of faces
  std::vector<Shows> sides;
};

void PrintTo(const TurnCase& c, std::ostream* out) {
  *out << c.name;
}

class PreviewTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PreviewTurn, ShowsEachSideAsTheCardShowsIt) {
  const TurnCase& c = GetParam();
  const winplat::testing::ScopedMachine machine;
  printer_core::Document card = SampleCard();
  if (!c.twoSided) card.pages.resize(1);
  const v820::CardResult result =
      Print(machine, card, v820::Link::Usb, [&c](PrivateDevmode& dm) {
        dm.Rotate = c.rotate;
        dm.UseBack = c.useBack;
      });
  ASSERT_TRUE(result.ok) << result.error;
  for (const Shows& shows : c.sides) {
    SCOPED_TRACE(shows.side);
    const auto preview = Picture(result, shows.side, "preview");
    ASSERT_TRUE(preview);
    EXPECT_STREQ(Name(shows.photo ? PhotoWay(*preview) : BackWay(*preview)), Name(shows.way));
  }
}

INSTANTIATE_TEST_SUITE_P(
    CardPictures, PreviewTurn,
    ::testing::Values(
        TurnCase{"OneSided", false, 0, 0, {{"front", true, Way::Upright}}},
        TurnCase{"TwoSided",
                 true,
                 0,
                 0,
                 {{"front", true, Way::Upright}, {"back", false, Way::Upright}}},
        TurnCase{"OneSidedOnTheBack", false, 0, 1, {{"back", true, Way::Upright}}},
        // The photo goes to the back, which the ribbon prints in black: only the text is told.
        TurnCase{"SidesExchanged", true, 0, 2, {{"front", false, Way::Upright}}},
        TurnCase{"OneSidedFrontTurnedOnRequest",
                 false,
                 1,
                 0,
                 {{"front", true, Way::Turned}}},
        TurnCase{"TwoSidedFrontTurnedOnRequest",
                 true,
                 1,
                 0,
                 {{"front", true, Way::Turned}}},
        // Two-sided portrait: the back's turn box starts checked (Rotate 0 acts as 2) and the
        // back then reads upright; clearing it (1: the front's box alone, 4: neither) turns it.
        TurnCase{"TwoSidedPortraitRotate1",
                 true,
                 1,
                 0,
                 {{"front", true, Way::Turned}, {"back", false, Way::Turned}}},
        TurnCase{"TwoSidedPortraitRotate2",
                 true,
                 2,
                 0,
                 {{"front", true, Way::Upright}, {"back", false, Way::Upright}}},
        TurnCase{"TwoSidedPortraitRotate3",
                 true,
                 3,
                 0,
                 {{"front", true, Way::Turned}, {"back", false, Way::Upright}}},
        TurnCase{"TwoSidedPortraitRotate4",
                 true,
                 4,
                 0,
                 {{"front", true, Way::Upright}, {"back", false, Way::Turned}}}),
    [](const ::testing::TestParamInfo<TurnCase>& param) { return std::string(param.param.name); });

// The panel pictures are the planes the printer received: the front's went out turned.
TEST(CardPictures, PanelPicturesStayAsReceived) {
  const winplat::testing::ScopedMachine machine;
  const v820::CardResult result = Print(machine, SampleCard());
  ASSERT_TRUE(result.ok) << result.error;
  for (const v820sim::CardImage& image : result.images) {
    EXPECT_EQ(image.asReceived, image.panel != "preview") << image.file;
    EXPECT_EQ(image.file.filename().string().ends_with("-as-received.png"), image.asReceived)
        << image.file;
  }
  // The front's preview is its Yellow panel turned by 180 degrees: where the panel is light
  // the preview keeps its blue.
  const auto yellow = Picture(result, "front", "Yellow");
  const auto preview = Picture(result, "front", "preview");
  ASSERT_TRUE(yellow && preview);
  ASSERT_EQ(yellow->width, preview->width);
  ASSERT_EQ(yellow->height, preview->height);
  long turned = 0, straight = 0, samples = 0;
  for (LONG y = 0; y < yellow->height; y += 7)
    for (LONG x = 0; x < yellow->width; x += 7, ++samples) {
      const int ink = At(*yellow, x, y).b;
      turned += ink == At(*preview, preview->width - 1 - x, preview->height - 1 - y).b;
      straight += ink == At(*preview, x, y).b;
    }
  EXPECT_GT(turned, samples * 99 / 100);
  EXPECT_LT(straight, samples / 2);
}

// A bounding box of the pixels that pass `keep`, exclusive at right and bottom.
template <class Keep>
RECTL Box(const Image& image, Keep keep) {
  RECTL box = {image.width, image.height, 0, 0};
  for (LONG y = 0; y < image.height; ++y)
    for (LONG x = 0; x < image.width; ++x)
      if (keep(At(image, x, y))) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

// An RGB PNG of `width` x `height` in the machine's folder, each pixel `color(x, y)`.
std::filesystem::path WriteImage(const winplat::testing::ScopedMachine& machine, const char* name,
                                 LONG width, LONG height,
                                 const std::function<Rgb(LONG, LONG)>& color) {
  std::vector<BYTE> rgb(static_cast<size_t>(width) * height * 3);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      const Rgb c = color(x, y);
      BYTE* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = static_cast<BYTE>(c.r);
      p[1] = static_cast<BYTE>(c.g);
      p[2] = static_cast<BYTE>(c.b);
    }
  const auto file = machine.Root() / name;
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB;
  EXPECT_TRUE(png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), 0, nullptr));
  return file;
}

std::optional<Image> PrintedPreview(const winplat::testing::ScopedMachine& machine,
                                    const std::filesystem::path& file, ImageFit fit) {
  std::string error;
  auto image = printer_core::ReadPng(file, &error);
  EXPECT_TRUE(image) << error;
  if (!image) return std::nullopt;
  const printer_core::Document document =
      ImageCard(std::move(*image), file.filename().u16string(), fit);
  EXPECT_EQ(document.pageSize.cx > document.pageSize.cy, image->width > image->height);
  const v820::CardResult result = Print(machine, document, v820::Link::TcpIp);
  EXPECT_TRUE(result.ok) << result.error;
  if (!result.ok) return std::nullopt;
  return Picture(result, "front", "preview");
}

bool White(Rgb c) {
  return c.r >= 240 && c.g >= 240 && c.b >= 240;
}

// --fit: the whole image, as large as it fits, white above and below.
TEST(CardPictures, FittedLandscapeImageKeepsItsProportionsOnALandscapePage) {
  const winplat::testing::ScopedMachine machine;
  // 640 x 400, blue, with a red square in its top-left corner.
  constexpr LONG kWidth = 640, kHeight = 400, kMarker = 64;
  const auto file = WriteImage(machine, "landscape.png", kWidth, kHeight, [](LONG x, LONG y) {
    return x < kMarker && y < kMarker ? Rgb{220, 30, 30} : Rgb{40, 90, 200};
  });
  const auto card = PrintedPreview(machine, file, ImageFit::Whole);
  ASSERT_TRUE(card);
  ASSERT_GT(card->width, card->height);  // the preview as the card is held, in landscape
  const Image& view = *card;

  const RECTL content = Box(view, [](Rgb c) { return !White(c); });
  const LONG width = content.right - content.left, height = content.bottom - content.top;
  EXPECT_EQ(width, view.width);  // fitted to the page's width
  EXPECT_NEAR(height, width * kHeight / kWidth, 1);
  EXPECT_NEAR(content.top, view.height - content.bottom, 1);  // centred, white above and below

  const RECTL marker = Box(view, [](Rgb c) { return c.r > 150 && c.g < 100 && c.b < 100; });
  const LONG side = width * kMarker / kWidth;
  EXPECT_NEAR(marker.left, content.left, 1);
  EXPECT_NEAR(marker.top, content.top, 1);
  EXPECT_NEAR(marker.right - marker.left, side, 1);
  EXPECT_NEAR(marker.bottom - marker.top, side, 1);
}

// Without --fit a card-shaped image covers the card: no white at any edge.
TEST(CardPictures, CardShapedImageCoversTheCardToItsEdges) {
  const winplat::testing::ScopedMachine machine;
  // A touch taller than the card: the cover cuts 2 rows at the top and 2 at the bottom.
  const auto file = WriteImage(machine, "card-shaped.png", 1012, 638, [](LONG x, LONG y) {
    return Rgb{static_cast<int>(x % 200), 120, static_cast<int>(y % 200)};
  });
  const auto card = PrintedPreview(machine, file, ImageFit::Cover);
  ASSERT_TRUE(card);
  const Image& view = *card;
  long white = 0;
  for (LONG x = 0; x < view.width; ++x)
    white += White(At(view, x, 0)) + White(At(view, x, view.height - 1));
  for (LONG y = 0; y < view.height; ++y)
    white += White(At(view, 0, y)) + White(At(view, view.width - 1, y));
  EXPECT_EQ(white, 0) << "white pixels at the card's edges";
}

// The lengths, in dots, of the runs of equal colour along a row (or, `down`, a column) of the
// page, first to last.
std::vector<LONG> Runs(const Image& page, LONG at, bool down) {
  std::vector<LONG> runs;
  const LONG length = down ? page.height : page.width;
  auto color = [&](LONG i) {
    const Rgb c = down ? At(page, at, i) : At(page, i, at);
    return (c.r << 16) | (c.g << 8) | c.b;
  };
  for (LONG i = 0; i < length; ++i) {
    if (i > 0 && color(i) == color(i - 1))
      ++runs.back();
    else
      runs.push_back(1);
  }
  return runs;
}

// The cover is cut in dots of the page: each pixel of the image (a colour of its own) shows as
// a square of the same dots across and down, the image's centre on the page's centre, the
// longer side cut equally at both ends.
TEST(CardPictures, CoverShowsEachPixelAsASquareOfDotsAndCutsEqually) {
  struct Case {
    LONG width, height;
    std::vector<LONG> across, down;  // the runs through the page's centre, when told
  } cases[] = {
      {3, 3, {310, 704, 310}, {704, 704, 704}},
      {5, 5, {29, 422, 423, 422, 28}, {423, 422, 423, 422, 422}},
      {10, 10, {}, {}},
      {20, 20, {}, {}},
      {7, 5, {}, {}},
      {600, 600, {}, {}},
      {1601, 600, {}, {}},
      {400, 1000, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Image image = Image::Blank(c.width, c.height);
    for (LONG y = 0; y < c.height; ++y)
      for (LONG x = 0; x < c.width; ++x) image.SetPixel(x, y, static_cast<ULONG>(x * 4096 + y));
    const printer_core::Document document = ImageCard(std::move(image), u"image.png");
    const SIZEL page = document.pageSize;
    const auto& object = std::get<printer_core::ImageObject>(document.pages.at(0).objects.at(0));
    EXPECT_EQ((std::vector<LONG>{object.dest.left, object.dest.top, object.dest.right,
                                 object.dest.bottom}),
              (std::vector<LONG>{0, 0, page.cx, page.cy}));
    const Image& shown = object.image;
    ASSERT_EQ(shown.width, page.cx);
    ASSERT_EQ(shown.height, page.cy);
    const Rgb centre = At(shown, page.cx / 2, page.cy / 2);
    EXPECT_EQ(((centre.r << 16) | (centre.g << 8) | centre.b) / 4096, c.width / 2);
    EXPECT_EQ(((centre.r << 16) | (centre.g << 8) | centre.b) % 4096, c.height / 2);

    const std::vector<LONG> across = Runs(shown, page.cy / 2, false);
    const std::vector<LONG> down = Runs(shown, page.cx / 2, true);
    if (!c.across.empty()) {
      EXPECT_EQ(across, c.across);
      EXPECT_EQ(down, c.down);
    }
    // A whole pixel is as many dots across as down, within one; the pixels cut at both ends
    // keep as many dots, within one each way.
    const double dots =
        std::max(static_cast<double>(page.cx) / c.width, static_cast<double>(page.cy) / c.height);
    for (const std::vector<LONG>* runs : {&across, &down}) {
      ASSERT_GE(runs->size(), 2u);
      for (size_t i = 1; i + 1 < runs->size(); ++i) EXPECT_NEAR((*runs)[i], dots, 1.0) << i;
      EXPECT_NEAR(runs->front(), runs->back(), 2) << "cut unequally";
    }
  }
}

// The rectangle the whole image covers, in dots of the page: its proportions kept to a dot,
// the dots beyond the page cut equally, one more at the right or the bottom when odd.
TEST(CardPictures, CoverRectReachesEquallyPastThePage) {
  constexpr SIZEL kPortrait = {1324, 2112}, kLandscape = {2112, 1324};
  struct Case {
    SIZEL image, page;
    RECTL place;
  } cases[] = {
      {{3, 3}, kPortrait, {-394, 0, 1718, 2112}},
      {{20, 20}, kPortrait, {-394, 0, 1718, 2112}},
      {{1012, 638}, kLandscape, {0, -3, 2112, 1328}},
      {{7, 5}, kLandscape, {0, -92, 2112, 1417}},
      {{2112, 1324}, kLandscape, {0, 0, 2112, 1324}},
      {{1600, 600}, kLandscape, {-709, 0, 2822, 1324}},
      {{400, 1000}, kPortrait, {0, -599, 1324, 2711}},
      {{8192, 1}, kLandscape, {-5422048, 0, 5424160, 1324}},
      {{1, 8192}, kPortrait, {0, -5422048, 1324, 5424160}},
  };
  for (const Case& c : cases) {
    const RECTL place = CoverRect(c.image, c.page);
    EXPECT_EQ((std::vector<LONG>{place.left, place.top, place.right, place.bottom}),
              (std::vector<LONG>{c.place.left, c.place.top, c.place.right, c.place.bottom}))
        << c.image.cx << " x " << c.image.cy;
    const double width = place.right - place.left, height = place.bottom - place.top;
    EXPECT_NEAR(width, height * c.image.cx / c.image.cy, 1.0);
  }
}

// The 3 x 3 image printed: its three columns on the card, the outer two cut equally.
TEST(CardPictures, ASmallImageCoversTheCardInEqualSquares) {
  const winplat::testing::ScopedMachine machine;
  const Rgb colors[] = {{220, 30, 30}, {30, 200, 30}, {30, 30, 220}};
  const auto file = WriteImage(machine, "three.png", 3, 3, [&](LONG x, LONG) { return colors[x]; });
  const auto card = PrintedPreview(machine, file, ImageFit::Cover);
  ASSERT_TRUE(card);
  // Each column by the channel that leads in it.
  auto leads = [](int channel) {
    return [channel](Rgb p) {
      const int values[] = {p.r, p.g, p.b};
      return values[channel] > values[(channel + 1) % 3] + 60 &&
             values[channel] > values[(channel + 2) % 3] + 60;
    };
  };
  std::vector<LONG> runs;
  for (int channel = 0; channel < 3; ++channel) {
    const RECTL box = Box(*card, leads(channel));
    runs.push_back(box.right - box.left);
    EXPECT_EQ(box.bottom - box.top, card->height);
  }
  const LONG width = std::max(card->width, card->height);
  EXPECT_EQ(runs[0] + runs[1] + runs[2], card->width);
  EXPECT_NEAR(runs[1], width / 3, 1);
  EXPECT_NEAR(runs[0], runs[2], 1);
}

}  // namespace
