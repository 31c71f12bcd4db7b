/*
 * These tests drive KitImage through its public calls and the unsharp filter directly on raw rows.
 * Some compare results with numbers worked out by hand or with a slow double-precision reference,
 * others compare two runs of the filter that must agree byte for byte. At and IndexAt turn a pixel
 * position into a byte offset through RowLength, so the checks follow the image's own padding.
 * Random input comes from fixed seeds, so a failure comes back with the same data.
 */
#include <imagekit.h>

#include "unsharp_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Palette = std::array<RGBQUAD, 256>;

// Pixel (x, y) of a 24-bit image as blue, green, red.
std::array<BYTE, 3> At(const KitImage& image, DWORD x, DWORD y) {
  // The cast widens the row product beyond 32 bits. Nothing is checked here: the image must be
  // 24-bit and x, y inside it. Pixel (2, 1) with 12-byte rows starts at 12 + 6 = 18.
  const BYTE* p = image.Pixels() + static_cast<size_t>(y) * image.RowLength() + 3 * x;
  return {p[0], p[1], p[2]};
}

// For 8-bit images only, where a pixel is one byte and x needs no factor.
BYTE IndexAt(const KitImage& image, DWORD x, DWORD y) {
  return image.Pixels()[static_cast<size_t>(y) * image.RowLength() + x];
}

// A palette of 256 different colours.
Palette Spread() {
  Palette palette{};
  // Blue alone tells the entries apart. Red wraps at a byte: entry 37 gets 259 - 256 = 3.
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
  return palette;
}

// Source and image rows differ in length, so the copy has to go row by row. Pixel (2, 1) lies at 9
// + 6 = 15 in the source and at 12 + 6 = 18 in the image.
TEST(KitImage, CreateKeepsRowsInStoredOrderAndPadsThemToFourBytes) {
  // 3 x 2 pixels, 24 bits, rows 9 bytes long: the kit's rows are 12 bytes.
  const std::vector<BYTE> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  KitImage image;
  ASSERT_TRUE(image.CreateFromPixels(rows.data(), 3, 2, 24, 9));
  EXPECT_EQ(image.RowLength(), 12u);
  EXPECT_EQ(At(image, 0, 0), (std::array<BYTE, 3>{1, 2, 3}));
  EXPECT_EQ(At(image, 2, 1), (std::array<BYTE, 3>{16, 17, 18}));
  // Byte 9 is the first padding byte of row 0; a copy that ran on would leave the 10 of the next
  // source row here.
  EXPECT_EQ(image.Pixels()[9], 0);
  // Two rows of 12 bytes follow the fixed 40.
  EXPECT_EQ(image.PackedSize(), 40u + 24u);
}

TEST(KitImage, NewEightBitImageHasTheGreyRamp) {
  const BYTE row[4] = {0, 77, 200, 255};
  KitImage image;
  ASSERT_TRUE(image.CreateFromPixels(row, 4, 1, 8, 4));
  // ASSERT rather than EXPECT, as the next lines dereference the pointer.
  ASSERT_NE(image.Palette(), nullptr);
  EXPECT_EQ(image.Palette()[77].rgbRed, 77);
  EXPECT_EQ(image.Palette()[200].rgbBlue, 200);
  // The 1024 are 256 palette entries of 4 bytes; one 4-pixel row needs no padding.
  EXPECT_EQ(image.PackedSize(), 40u + 1024u + 4u);
}

// Each case breaks one condition only. A 32-bit row of 2 pixels fits its 8 bytes exactly, so the
// depth alone must refuse it, while 3 pixels of 24 bits need 9 bytes and have 8.
TEST(KitImage, CreateRefusesWhatItCannotHold) {
  const std::vector<BYTE> rows(64, 0);
  struct Case {
    const char* name;
    const BYTE* pixels;
    DWORD width, height;
    WORD bits;
    DWORD rowLength;
  } cases[] = {
      {"no pixels", nullptr, 2, 2, 24, 8},
      {"zero width", rows.data(), 0, 2, 24, 8},
      {"zero height", rows.data(), 2, 0, 24, 8},
      {"16 bits", rows.data(), 2, 2, 16, 8},
      {"32 bits", rows.data(), 2, 2, 32, 8},
      {"row shorter than its pixels", rows.data(), 3, 2, 24, 8},
  };
  for (const Case& c : cases) {
    // A new image per case, so that nothing from an earlier case can answer for this one.
    KitImage image;
    EXPECT_FALSE(image.CreateFromPixels(c.pixels, c.width, c.height, c.bits, c.rowLength))
        << c.name;
    EXPECT_FALSE(image.IsValid()) << c.name;
    EXPECT_EQ(image.PackedSize(), 0u) << c.name;
  }
}

TEST(KitImage, EightToTwentyFourAndBackRestoresEveryIndex) {
  const Palette palette = Spread();
  std::vector<BYTE> rows(16 * 16);
  // 37 is odd, so its multiples modulo 256 run through all 256 indices once and the round trip
  // tests each palette entry.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<BYTE>(i * 37);
  KitImage image;
  ASSERT_TRUE(image.CreateFromPixels(rows.data(), 16, 16, 8, 16));
  // Must come before ToRgb24, which otherwise would look the colours up in the grey ramp.
  image.SetPalette(palette.data(), 256);

  ASSERT_TRUE(image.ToRgb24());
  EXPECT_EQ(image.BitsPerPixel(), 24);
  EXPECT_EQ(image.Palette(), nullptr);
  // Pixel (3, 5) is byte 83, and 83 * 37 = 3071 leaves 255 modulo 256: blue 255, green 0, red 249.
  const RGBQUAD& c = palette[rows[5 * 16 + 3]];
  EXPECT_EQ(At(image, 3, 5), (std::array<BYTE, 3>{c.rgbBlue, c.rgbGreen, c.rgbRed}));

  // The indices can come back only because no two palette colours are equal; each pixel's own
  // entry is at distance 0.
  ASSERT_TRUE(image.ToPalette8(palette));
  EXPECT_EQ(image.BitsPerPixel(), 8);
  for (DWORD y = 0; y < 16; ++y)
    for (DWORD x = 0; x < 16; ++x) ASSERT_EQ(IndexAt(image, x, y), rows[y * 16 + x]) << x << y;
}

// Entry 0 and entries 5 to 255 are white, 2 and 3 are the same red, so two cases also settle ties:
// the lowest index wins. In squared distance the reddish pixel is 100 + 0 + 400 = 500 from both
// reds.
TEST(KitImage, ColoursOffThePaletteTakeTheNearestEntry) {
  Palette palette{};
  palette.fill({255, 255, 255, 0});
  palette[1] = {0, 0, 0, 0};
  palette[2] = {0, 0, 200, 0};
  palette[3] = {0, 0, 200, 0};
  palette[4] = {100, 100, 100, 0};
  struct Case {
    const char* name;
    BYTE blue, green, red;
    BYTE index;
  } cases[] = {
      {"dark grey goes to black", 20, 20, 20, 1},
      {"mid grey goes to grey", 90, 110, 100, 4},
      {"reddish goes to the first of two equal reds", 10, 0, 180, 2},
      {"light goes to the first white", 250, 250, 240, 0},
  };
  for (const Case& c : cases) {
    // The fourth byte pads the single 3-byte pixel to the row length of 4.
    const BYTE pixel[4] = {c.blue, c.green, c.red, 0};
    KitImage image;
    ASSERT_TRUE(image.CreateFromPixels(pixel, 1, 1, 24, 4));
    ASSERT_TRUE(image.ToPalette8(palette));
    EXPECT_EQ(IndexAt(image, 0, 0), c.index) << c.name;
  }
}

// The unsharp mask straight from its definition: a Gaussian of standard deviation radius over
// ceil(3 radius) pixels each way, edge pixels repeated, v + amount (v - b) rounded and limited.
std::vector<BYTE> DirectUnsharp(const std::vector<BYTE>& rows, int width, int height, int rowLength,
                                double radius, double amount) {
  const int half = static_cast<int>(std::ceil(3 * radius));
  std::vector<double> w(2 * half + 1);
  double sum = 0;
  // The sum is taken along one axis. The weight of a pixel is a product of two such values, so the
  // whole window adds up to sum * sum, which the blur is divided by below.
  for (int k = -half; k <= half; ++k) sum += w[k + half] = std::exp(-k * k / (2 * radius * radius));
  // Padding bytes stay 0 here, so callers that compare whole rows need zero padding in their
  // input.
  std::vector<BYTE> out(rows.size(), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        double b = 0;
        for (int j = -half; j <= half; ++j)
          for (int i = -half; i <= half; ++i) {
            // Clamping the coordinate repeats the edge: at y = 0, j = -2 reads row 0 again.
            const int sy = std::clamp(y + j, 0, height - 1);
            const int sx = std::clamp(x + i, 0, width - 1);
            b += w[j + half] * w[i + half] * rows[sy * rowLength + sx * 3 + c];
          }
        b /= sum * sum;
        const double v = rows[y * rowLength + x * 3 + c];
        // Limiting comes before the cast, which would wrap. With v = 250, b = 200 and amount 0.7
        // the value is 285 and becomes 255.
        out[y * rowLength + x * 3 + c] =
            static_cast<BYTE>(std::lround(std::clamp(v + amount * (v - b), 0.0, 255.0)));
      }
  return out;
}

TEST(KitImage, UnsharpMaskMatchesTheDefinitionUpToTheEdges) {
  constexpr int kWidth = 9, kHeight = 7, kRowLength = 28;
  std::mt19937 random(7);
  std::vector<BYTE> rows(kRowLength * kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int i = 0; i < kWidth * 3; ++i) rows[y * kRowLength + i] = random() & 0xFF;
  for (const double radius : {0.8, 2.0}) {
    KitImage image;
    ASSERT_TRUE(image.CreateFromPixels(rows.data(), kWidth, kHeight, 24, kRowLength));
    ASSERT_TRUE(image.UnsharpMask(static_cast<float>(radius), 0.7f, 0));
    const std::vector<BYTE> expected =
        DirectUnsharp(rows, kWidth, kHeight, kRowLength, radius, 0.7);
    // One level of slack, as the image gets radius and amount as float while the reference
    // computes in double, and a value near a half can round either way.
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_NEAR(image.Pixels()[i], expected[i], 1) << "radius " << radius << " byte " << i;
  }
}

TEST(UnsharpFilter, EveryVectorWidthGivesTheSameBytes) {
  // Rows of 411 values: whole blocks of every width and a tail for the plain form. A faint
  // texture under a large amount, so that a sum rounded otherwise shows in the bytes.
  constexpr DWORD kWidth = 137, kHeight = 40, kRowLength = 412;
  // A blur that is off by 0.01 moves the result by 0.6 of a level.
  constexpr float kAmount = 60.0f;
  std::mt19937 random(11);
  std::vector<BYTE> rows(kRowLength * kHeight);
  for (BYTE& b : rows) b = static_cast<BYTE>(120 + random() % 8);
  // The reach is 15 rows, below the limit of 40, so the kernel has its full 31 weights.
  const std::vector<float> kernel = imaging::GaussianKernel(5.0f, kHeight);
  std::vector<BYTE> plain = rows;
  imaging::UnsharpMaskRgb24(plain.data(), kWidth, kHeight, kRowLength, kernel, kAmount,
                                     0, imaging::VectorWidth::Plain);
  for (const auto width :
       {imaging::VectorWidth::Avx2, imaging::VectorWidth::Avx512}) {
    std::vector<BYTE> vectors = rows;
    imaging::UnsharpMaskRgb24(vectors.data(), kWidth, kHeight, kRowLength, kernel,
                                       kAmount, 0, width);
    // The comparison takes in the padding byte of each row, which holds random data and must
    // survive.
    const auto differing = std::mismatch(vectors.begin(), vectors.end(), plain.begin());
    EXPECT_EQ(differing.first, vectors.end())
        << "width " << static_cast<int>(width) << ", first at byte "
        << (differing.first - vectors.begin());
  }
}

TEST(UnsharpFilter, EveryBandSplitGivesTheSameBytes) {
  // Odd sizes, bands shorter than the blur's reach, more bands than rows; 0 lets the filter
  // split the large image over the machine's processors.
  struct Case {
    DWORD width, height, rowLength;
    float radius;
  };
  // With 40 rows in 8 bands a band has about 5 rows against a reach of 15. At height 3 the reach
  // of 4 is cut to 3 and there are fewer rows than bands.
  constexpr Case kCases[] = {
      {137, 40, 412, 5.0f}, {61, 97, 184, 5.0f}, {5, 3, 16, 1.2f}, {33, 250, 100, 1.2f},
      {701, 401, 2104, 5.0f}};
  for (const Case& c : kCases) {
    std::mt19937 random(c.width);
    std::vector<BYTE> rows(static_cast<size_t>(c.rowLength) * c.height);
    for (BYTE& b : rows) b = static_cast<BYTE>(random());
    const std::vector<float> kernel = imaging::GaussianKernel(c.radius, c.height);
    std::vector<BYTE> whole = rows;
    // One band is the reference. As the filter works in place, a band that read neighbouring rows
    // after another band had sharpened them would differ from it.
    imaging::UnsharpMaskRgb24(whole.data(), c.width, c.height, c.rowLength, kernel, 3.0f,
                                       0, imaging::VectorWidth::Avx512, 1);
    for (const DWORD bands : {0u, 2u, 3u, 8u}) {
      std::vector<BYTE> split = rows;
      imaging::UnsharpMaskRgb24(split.data(), c.width, c.height, c.rowLength, kernel,
                                         3.0f, 0, imaging::VectorWidth::Avx512, bands);
      const auto differing = std::mismatch(split.begin(), split.end(), whole.begin());
      EXPECT_EQ(differing.first, split.end())
          << c.width << " x " << c.height << " in " << bands << " bands, first at byte "
          << (differing.first - split.begin());
    }
  }
}

TEST(KitImage, ThresholdLeavesSmallDifferencesAlone) {
  // A faint step of 6 levels beside a strong one of 100.
  std::vector<BYTE> rows(32 * 3, 100);
  // Only blue changes; green and red stay flat. The blur reaches 3 pixels, and beside this step it
  // differs from the pixel by at most about 1.8, under the threshold of 10.
  for (int x = 8; x < 16; ++x) rows[x * 3] = 106;
  for (int x = 24; x < 32; ++x) rows[x * 3] = 200;
  KitImage image;
  ASSERT_TRUE(image.CreateFromPixels(rows.data(), 32, 1, 24, 96));
  ASSERT_TRUE(image.UnsharpMask(1.0f, 1.0f, 10));
  // Stops short of pixel 21, the first whose window reaches the strong step at 24.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(image.Pixels()[x * 3], rows[x * 3]) << x;
  // The blur here is about 130, a difference of -30, so the pixel drops to about 70; pixel 24
  // mirrors it and rises to about 230.
  EXPECT_LT(image.Pixels()[23 * 3], 100);
  EXPECT_GT(image.Pixels()[24 * 3], 200);
}

TEST(KitImage, EightBitImageWithAmountZeroKeepsItsIndicesWhereColoursRepeat) {
  Palette palette = Spread();
  std::fill(palette.begin() + 200, palette.end(), RGBQUAD{255, 255, 255, 0});
  std::vector<BYTE> rows(8 * 4);
  // Indices 190, 192 up to 252. From 200 on they all mean white, so a search for the nearest
  // colour would merge them into one index.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<BYTE>(190 + i * 2);
  KitImage image;
  ASSERT_TRUE(image.CreateFromPixels(rows.data(), 8, 4, 8, 8));
  image.SetPalette(palette.data(), 256);
  ASSERT_TRUE(image.UnsharpMask(5.0f, 0.0f, 0));
  EXPECT_EQ(image.BitsPerPixel(), 8);
  // Rows of 8 pixels carry no padding, so both buffers can be compared as one block.
  EXPECT_EQ(0, std::memcmp(image.Pixels(), rows.data(), rows.size()));
  EXPECT_EQ(0, std::memcmp(image.Palette(), palette.data(), sizeof palette));
}

TEST(KitImage, UnsharpMaskRefusesRadiusOrAmountThatIsNotFinite) {
  const BYTE pixel[4] = {1, 2, 3, 0};
  KitImage image;
  ASSERT_TRUE(image.CreateFromPixels(pixel, 1, 1, 24, 4));
  EXPECT_FALSE(image.UnsharpMask(NAN, 0.5f, 0));
  EXPECT_FALSE(image.UnsharpMask(5.0f, INFINITY, 0));
  // Huge but finite is accepted, though three times this radius fits no integer type, so the reach
  // must be limited before it is converted. With one pixel the blur equals the pixel and nothing
  // changes.
  EXPECT_TRUE(image.UnsharpMask(1e30f, 0.5f, 0));
  EXPECT_EQ(At(image, 0, 0), (std::array<BYTE, 3>{1, 2, 3}));
  // An image that was never created is refused as well.
  EXPECT_FALSE(KitImage().UnsharpMask(5.0f, 0.5f, 0));
}

}  // namespace
