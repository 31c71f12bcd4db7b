// The pixel pass over row bands: the same bytes however the rows are split, and the colour
// library called for many pixels as it is for one.
#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <lcms2.h>

#include <array>
#include <filesystem>
#include <random>
#include <vector>

#include "icm_matching.h"
#include "pixel_pass.h"

namespace {

// Adjusts each pixel by its own three values alone, as the colour library does.
void Scramble(BYTE* rgb, int count, signed char brightness, signed char, signed char) {
  for (int i = 0; i < count; ++i, rgb += 3) {
    const BYTE r = rgb[0], g = rgb[1], b = rgb[2];
    rgb[0] = static_cast<BYTE>(r ^ (g >> 1) ^ brightness);
    rgb[1] = static_cast<BYTE>(g + 3 * b);
    rgb[2] = static_cast<BYTE>(b ^ r);
  }
}

// Random pixels with runs of pure white and pure black, and random object marks.
struct PixelPage {
  LONG width, height;
  DWORD rowBytes;
  std::vector<BYTE> image;
  std::vector<BYTE> map;
};

PixelPage RandomPage(LONG width, LONG height) {
  PixelPage page{width, height, static_cast<DWORD>((width * 3 + 3) / 4 * 4), {}, {}};
  std::mt19937 random(static_cast<unsigned>(width * 1000 + height));
  page.image.resize(static_cast<size_t>(page.rowBytes) * height);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      BYTE* p = &page.image[static_cast<size_t>(y) * page.rowBytes + x * 3];
      const unsigned kind = random() % 8;
      for (int c = 0; c < 3; ++c)
        p[c] = kind == 0 ? 0xFF : kind == 1 ? 0 : static_cast<BYTE>(random());
    }
  constexpr BYTE kMarks[] = {0xF0, 0x0F, 0xF1, 0x02, 0x74};
  page.map.resize(static_cast<size_t>(width) * height);
  for (BYTE& m : page.map) m = kMarks[random() % 5];
  return page;
}

struct Output {
  std::vector<BYTE> strip, stripMap, map;
  bool operator==(const Output&) const = default;
};

Output RunPass(const PixelPage& page, const PixelRules& rules, bool mirror, DWORD bands) {
  Output out;
  out.map = page.map;
  out.strip.assign(static_cast<size_t>(page.width) * page.height * (rules.grey ? 1 : 3), 0);
  out.stripMap.assign(static_cast<size_t>(page.width) * page.height, 0);
  const PixelPass pass = {.image = page.image.data(),
                          .imageRowBytes = page.rowBytes,
                          .map = out.map.data(),
                          .width = page.width,
                          .height = page.height,
                          .mirror = mirror,
                          .strip = out.strip.data(),
                          .stripMap = out.stripMap.data()};
  EXPECT_TRUE(RunPixelPass(pass, rules, bands));
  return out;
}

TEST(PixelPass, EveryBandSplitGivesTheSameBytes) {
  winplat::testing::ScopedMachine machine;
  IcmMatching matching;
  ASSERT_TRUE(matching.Open());
  struct Variant {
    const char* name;
    bool mirror, grey, marksToBlack, adjust, match;
  };
  constexpr Variant kVariants[] = {
      {"plain", false, false, false, false, false},
      {"mirrored and adjusted", true, false, false, true, false},
      {"adjusted and matched", false, false, false, true, true},
      {"grey, marks to black, matched", true, true, true, false, true},
  };
  constexpr SIZE kSizes[] = {{37, 23}, {5, 3}, {130, 71}};
  for (const SIZE size : kSizes) {
    const PixelPage page = RandomPage(size.cx, size.cy);
    for (const Variant& v : kVariants) {
      const PixelRules rules = {.blackLevelB = 40,
                                .blackLevelG = 50,
                                .blackLevelR = 60,
                                .grey = v.grey,
                                .marksToBlack = v.marksToBlack,
                                .adjust = v.adjust ? Scramble : nullptr,
                                .adjustment = {.active = true, .brightness = 7},
                                .matching = v.match ? &matching : nullptr};
      const Output one = RunPass(page, rules, v.mirror, 1);
      for (const DWORD bands : {2u, 3u, 8u})
        EXPECT_TRUE(RunPass(page, rules, v.mirror, bands) == one)
            << v.name << ", " << size.cx << " x " << size.cy << " in " << bands << " bands";
    }
  }
}

TEST(PixelPass, RowsAreAdjustedAsPixelByPixel) {
  // A row longer than the pass hands over in one call, and a short one.
  for (const LONG width : {61, 2100}) {
    const PixelPage page = RandomPage(width, 3);
    const PixelRules rules = {.adjust = Scramble, .adjustment = {.active = true, .brightness = 7}};
    const Output out = RunPass(page, rules, false, 1);
    for (LONG y = 0; y < page.height; ++y)
      for (LONG x = 0; x < width; ++x) {
        const BYTE* p = &page.image[static_cast<size_t>(y) * page.rowBytes + x * 3];
        BYTE rgb[3] = {p[2], p[1], p[0]};
        const bool white = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
        const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
        if (!white && !black) Scramble(rgb, 1, 7, 0, 0);
        const BYTE* q = &out.strip[(static_cast<size_t>(y) * width + x) * 3];
        ASSERT_EQ(q[0], rgb[2]) << x << ", " << y;
        ASSERT_EQ(q[1], rgb[1]) << x << ", " << y;
        ASSERT_EQ(q[2], rgb[0]) << x << ", " << y;
      }
  }
}

// Each pixel of `row` transformed alone by Little CMS.
std::vector<BYTE> EachAlone(const IcmMatching& matching, const std::vector<BYTE>& row) {
  std::vector<BYTE> out(row.size());
  for (size_t x = 0; x < row.size() / 3; ++x) matching.TransformEach(&row[x * 3], &out[x * 3], 1);
  return out;
}

TEST(IcmMatching, RowGivesEachPixelTheTransformOfItsOwn) {
  winplat::testing::ScopedMachine machine;
  IcmMatching matching;
  ASSERT_TRUE(matching.Open());
  // Runs of one colour of every length around the shortest one transformed once, between
  // random pixels, at the row's start and at its end.
  std::mt19937 random(5);
  std::vector<BYTE> row;
  for (const int run : {20, 1, 15, 16, 17, 3, 40}) {
    const BYTE colour[3] = {static_cast<BYTE>(random()), 0xFF, static_cast<BYTE>(random())};
    for (int i = 0; i < run; ++i) row.insert(row.end(), colour, colour + 3);
    for (int i = 0; i < 3 * (run % 4); ++i) row.push_back(static_cast<BYTE>(random()));
  }
  const auto pixels = static_cast<DWORD>(row.size() / 3);
  std::vector<BYTE> cached(row.size()), each(row.size());
  matching.TransformRow(row.data(), cached.data(), pixels);
  matching.TransformEach(row.data(), each.data(), pixels);
  const std::vector<BYTE> alone = EachAlone(matching, row);
  EXPECT_EQ(cached, alone);
  EXPECT_EQ(each, alone);
}

TEST(IcmMatching, CachedColoursGiveTheirOwnTransformRowAfterRow) {
  winplat::testing::ScopedMachine machine;
  IcmMatching matching;
  ASSERT_TRUE(matching.Open());
  // Rows from more colours than the cache holds, so that colours evict each other within a
  // row and between rows, repeated and in runs; then rows of noise, after which the cache is
  // left alone for a while, and the colours again.
  std::mt19937 random(11);
  std::vector<std::array<BYTE, 3>> palette(40000);
  for (auto& colour : palette)
    for (BYTE& c : colour) c = static_cast<BYTE>(random());
  const auto paletteRow = [&](size_t pixels) {
    std::vector<BYTE> row;
    while (row.size() < pixels * 3) {
      const auto& colour = palette[random() % (row.size() % 2 ? 300 : palette.size())];
      for (unsigned n = random() % 4 + 1; n > 0 && row.size() < pixels * 3; --n)
        row.insert(row.end(), colour.begin(), colour.end());
    }
    return row;
  };
  const auto noiseRow = [&](size_t pixels) {
    std::vector<BYTE> row(pixels * 3);
    for (BYTE& b : row) b = static_cast<BYTE>(random());
    return row;
  };
  for (int y = 0; y < 120; ++y) {
    const size_t pixels = 1 + random() % 3000;
    const std::vector<BYTE> row = y % 40 < 30 ? paletteRow(pixels) : noiseRow(pixels);
    std::vector<BYTE> out(row.size());
    matching.TransformRow(row.data(), out.data(), static_cast<DWORD>(pixels));
    ASSERT_EQ(out, EachAlone(matching, row)) << "row " << y;
  }
}

TEST(IcmMatching, ColoursCachedForOneTransformAreNotTakenForAnother) {
  winplat::testing::ScopedMachine machine;
  std::mt19937 random(3);
  std::vector<BYTE> row;
  for (int i = 0; i < 500; ++i) {
    const BYTE colour[3] = {static_cast<BYTE>(random()), static_cast<BYTE>(random()), 90};
    for (int n = 0; n < 3; ++n) row.insert(row.end(), colour, colour + 3);
  }
  const auto pixels = static_cast<DWORD>(row.size() / 3);
  IcmMatching first;
  ASSERT_TRUE(first.Open());
  // Rows enough to have the cache in use whatever an earlier test left in it.
  std::vector<BYTE> firstOut(row.size());
  for (int y = 0; y < 40; ++y) first.TransformRow(row.data(), firstOut.data(), pixels);
  first.Close();

  // The next document's source profile has a straight tone curve.
  std::filesystem::path srgb;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Root()))
    if (entry.path().filename() == "sRGB Color Space Profile.icm") srgb = entry.path();
  ASSERT_FALSE(srgb.empty());
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* straight = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {straight, straight, straight};
  cmsHPROFILE linear = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(straight);
  ASSERT_TRUE(cmsSaveProfileToFile(linear, srgb.c_str()));
  cmsCloseProfile(linear);

  IcmMatching second;
  ASSERT_TRUE(second.Open());
  std::vector<BYTE> secondOut(row.size());
  second.TransformRow(row.data(), secondOut.data(), pixels);
  EXPECT_NE(secondOut, firstOut);
  EXPECT_EQ(secondOut, EachAlone(second, row));
}

}  // namespace
