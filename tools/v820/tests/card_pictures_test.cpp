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

// The cover's page holds the image's centre, cut equally at both ends of its longer side:
// each image has a band of its own colour inside its left and right edges (red, green) and
// its top and bottom ones (yellow, blue), kBand wide once the cut is taken.
TEST(CardPictures, CoverTakesTheImagesCentreOnTheWholePage) {
  struct Case {
    const char* name;
    LONG width, height;
    LONG cutX, cutY;  // what the cover cuts from each end
  } cases[] = {
      {"square, on a portrait page", 600, 600, 112, 0},
      {"panorama, on a landscape page", 1601, 600, 322, 0},
      {"tall, on a portrait page", 400, 1000, 0, 181},
  };
  constexpr LONG kBand = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image = Image::Blank(c.width, c.height);
    for (LONG y = 0; y < c.height; ++y)
      for (LONG x = 0; x < c.width; ++x) {
        ULONG color = 0x808080;
        if (x < c.cutX + kBand)
          color = 0xDC1E1E;
        else if (x >= c.width - c.cutX - kBand)
          color = 0x1EC81E;
        else if (y < c.cutY + kBand)
          color = 0xE6DC14;
        else if (y >= c.height - c.cutY - kBand)
          color = 0x1E1EDC;
        image.SetPixel(x, y, color);
      }
    const printer_core::Document document = ImageCard(std::move(image), u"image.png");
    const auto& object = std::get<printer_core::ImageObject>(document.pages.at(0).objects.at(0));
    EXPECT_EQ((std::vector<LONG>{object.dest.left, object.dest.top, object.dest.right,
                                 object.dest.bottom}),
              (std::vector<LONG>{0, 0, document.pageSize.cx, document.pageSize.cy}));
    const Image& shown = object.image;
    ASSERT_EQ(shown.width, c.width - 2 * c.cutX);
    ASSERT_EQ(shown.height, c.height - 2 * c.cutY);
    auto is = [](BYTE r, BYTE g, BYTE b) {
      return [=](Rgb p) { return p.r == r && p.g == g && p.b == b; };
    };
    const RECTL red = Box(shown, is(0xDC, 0x1E, 0x1E)), green = Box(shown, is(0x1E, 0xC8, 0x1E));
    const RECTL yellow = Box(shown, is(0xE6, 0xDC, 0x14)), blue = Box(shown, is(0x1E, 0x1E, 0xDC));
    EXPECT_EQ((std::vector<LONG>{red.left, red.right, green.left, green.right}),
              (std::vector<LONG>{0, kBand, shown.width - kBand, shown.width}));
    EXPECT_EQ((std::vector<LONG>{yellow.top, yellow.bottom, blue.top, blue.bottom}),
              (std::vector<LONG>{0, kBand, shown.height - kBand, shown.height}));
  }
}

TEST(CardPictures, CoverCropKeepsThePagesProportionsCentred) {
  struct Case {
    SIZEL image, page;
    RECTL crop;
  } cases[] = {
      {{1012, 638}, {2112, 1324}, {0, 2, 1012, 636}},
      {{2112, 1324}, {2112, 1324}, {0, 0, 2112, 1324}},
      {{600, 600}, {1324, 2112}, {112, 0, 488, 600}},
      {{1600, 600}, {2112, 1324}, {321, 0, 1278, 600}},
      {{400, 1000}, {1324, 2112}, {0, 181, 400, 819}},
      {{8192, 1}, {2112, 1324}, {4095, 0, 4097, 1}},
  };
  for (const Case& c : cases) {
    const RECTL crop = CoverCrop(c.image, c.page);
    EXPECT_EQ((std::vector<LONG>{crop.left, crop.top, crop.right, crop.bottom}),
              (std::vector<LONG>{c.crop.left, c.crop.top, c.crop.right, c.crop.bottom}))
        << c.image.cx << " x " << c.image.cy;
  }
}

}  // namespace
