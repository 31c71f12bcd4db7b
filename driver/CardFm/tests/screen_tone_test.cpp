// Tone tools of the threshold-screen library: curves, tone table, plane filter, resampling and
// the Gaussian row blur.
#include "screen/screen.h"

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

using Plane = std::vector<BYTE>;
using Pixel = std::array<BYTE, 3>;

class Tones : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(Tones, ToneTableFollowsBrightnessAndContrast) {
  struct Case {
    const char* name;
    INT32 brightness, contrast;
    std::vector<std::pair<int, int>> entries;  // input, output
  } cases[] = {
      {"identity", 0, 0, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
      {"no contrast", 0, -100, {{0, 128}, {100, 128}, {255, 128}}},
      {"double contrast", 0, 100, {{0, 0}, {64, 0}, {65, 2}, {191, 254}, {192, 255}, {255, 255}}},
      // 1.5, not the 1 an integer division would give.
      {"half as much again", 0, 50, {{128, 128}, {200, 236}, {0, 0}}},
      {"brighter", 50, 0, {{10, 60}, {205, 255}, {250, 255}}},
      {"darker", -50, 0, {{10, 0}, {100, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen::ScreeningContext context = {};
    screen::BuildToneTable(&context, c.brightness, c.contrast);
    for (const auto& [in, out] : c.entries) EXPECT_EQ(context.toneTable[in], out) << in;
  }
  screen::BuildToneTable(nullptr, 0, 0);
}

TEST_F(Tones, ToneTableLeavesBlackAndWhitePixelsAlone) {
  screen::ScreeningContext context = {};
  screen::BuildToneTable(&context, 0, -100);
  struct Case {
    Pixel in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{255, 255, 255}, {255, 255, 255}},
      {{0, 0, 255}, {128, 128, 128}},
      {{10, 20, 30}, {128, 128, 128}},
  };
  for (const Case& c : cases) {
    Pixel p = c.in;
    EXPECT_EQ(screen::ApplyToneTable(&context, &p[0], &p[1], &p[2]), 1);
    EXPECT_EQ(p, c.out);
  }
  Pixel p = {1, 2, 3};
  EXPECT_EQ(screen::ApplyToneTable(nullptr, &p[0], &p[1], &p[2]), 0);
}

TEST_F(Tones, PixelCurvesMoveTheOuterBytes) {
  struct Case {
    Pixel in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{255, 255, 255}, {255, 255, 255}},
      {{255, 0, 0}, {255, 0, 40}},  // r = 0 - P5(0) + P10(1), and P10(1) = 40
      {{0, 0, 255}, {40, 0, 255}},
      {{0, 255, 0}, {0, 255, 0}},  // P5(1) = 15 taken from both ends, which stay at 0
  };
  for (const Case& c : cases) {
    Pixel p = c.in;
    EXPECT_EQ(screen::CorrectPixelWithCurves(nullptr, &p[0], &p[1], &p[2]), 1);
    EXPECT_EQ(p, c.out) << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]);
  }
}

TEST_F(Tones, PlaneCurvesCorrectEachPixelOfThreePlanes) {
  // Pixels (first, second, third): black, white, then one plane at a time full.
  Plane first = {0, 255, 255, 0, 0};
  Plane second = {0, 255, 0, 255, 0};
  Plane third = {0, 255, 0, 0, 255};
  ASSERT_EQ(
      screen::CorrectPlanesWithCurves(nullptr, first.data(), second.data(), third.data(), 5, 1), 1);
  // P10(1) = 40 and P8(1) = 37.
  EXPECT_EQ(first, (Plane{0, 255, 215, 0, 40}));
  EXPECT_EQ(second, (Plane{0, 255, 0, 255, 0}));
  EXPECT_EQ(third, (Plane{0, 255, 0, 0, 255}));
}

TEST_F(Tones, PowerIntSquaresByMultiplying) {
  EXPECT_EQ(screen::PowerInt(nullptr, 0.5, 2), 0.25);
  EXPECT_EQ(screen::PowerInt(nullptr, 2, 5), 32);
  EXPECT_EQ(screen::FloorFloat(-1.5f), -2.0f);
  EXPECT_EQ(screen::FloorFloat(2.0f), 2.0f);
}

TEST_F(Tones, InkFilterWithACentreKernelKeepsThePlanes) {
  const INT32 centre[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  Plane planes[3];
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 36; ++i) planes[k].push_back(static_cast<BYTE>(i * 7 + k * 50));
  Plane kept[3] = {planes[0], planes[1], planes[2]};
  ASSERT_EQ(screen::FilterInkPlanes(nullptr, planes[0].data(), planes[1].data(), planes[2].data(),
                                    6, 6, centre, 3, 1, 0),
            1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(planes[k], kept[k]) << k;
}

TEST_F(Tones, InkFilterAveragesInkInPlaceAndLeavesTheBorder) {
  // 3 x 3 box of ones over a 4 x 4 plane of white with one full-ink pixel at (1, 1). Only
  // (1, 1), (2, 1), (1, 2) and (2, 2) are filtered; each later one sees the earlier results.
  const INT32 box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  Plane plane(16, 255);
  plane[1 * 4 + 1] = 0;
  Plane second = plane, third = plane;
  ASSERT_EQ(screen::FilterInkPlanes(nullptr, plane.data(), second.data(), third.data(), 4, 4, box,
                                    3, 9, 0),
            1);
  // (1, 1): ink 255 / 9 = 28 -> 227; (2, 1): ink 28 / 9 = 3 -> 252; (1, 2): ink (28 + 3) / 9
  // = 3 -> 252; (2, 2): ink (28 + 3 + 3) / 9 = 3 -> 252.
  EXPECT_EQ(plane, (Plane{255, 255, 255, 255,  //
                          255, 227, 252, 255,  //
                          255, 252, 252, 255,  //
                          255, 255, 255, 255}));
  EXPECT_EQ(second, plane);

  // A kernel wider than the plane allows filters nothing rather than reading outside.
  const std::vector<INT32> wide(25, 1);
  Plane untouched(16, 100);
  ASSERT_EQ(screen::FilterInkPlanes(nullptr, untouched.data(), untouched.data(), untouched.data(),
                                    4, 4, wide.data(), 5, 25, 0),
            1);
  EXPECT_EQ(untouched, Plane(16, 100));
}

TEST_F(Tones, BilinearResamplingInterpolatesBetweenNeighbours) {
  const Plane source = {0, 100,  //
                        200, 40};
  Plane same(4);
  ASSERT_EQ(screen::ResizeBilinear(nullptr, source.data(), 2, 2, same.data(), 2, 2), 1);
  EXPECT_EQ(same, source);

  Plane larger(16);
  ASSERT_EQ(screen::ResizeBilinear(nullptr, source.data(), 2, 2, larger.data(), 4, 4), 1);
  EXPECT_EQ(larger, (Plane{0, 50, 100, 100,   //
                           100, 85, 70, 70,   //
                           200, 120, 40, 40,  //
                           200, 120, 40, 40}));
  EXPECT_EQ(screen::ResizeBilinear(nullptr, source.data(), 2, 2, larger.data(), 0, 4), 0);
}

struct KernelDeleter {
  void operator()(float* p) const { delete[] p; }
};
using FloatArray = std::unique_ptr<float, KernelDeleter>;

TEST_F(Tones, GaussianKernelsHaveTheirWeights) {
  struct Case {
    float radius;
    std::vector<float> weights;
  } cases[] = {
      {0, {1}},
      {1, {0.3314f, 0.3372f, 0.3314f}},
      {2, {0.1051f, 0.2628f, 0.2643f, 0.2628f, 0.1051f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    float* kernel = nullptr;
    const INT32 n = screen::BuildGaussianKernel(nullptr, c.radius, &kernel);
    const FloatArray owner(kernel);
    ASSERT_EQ(n, static_cast<INT32>(c.weights.size()));
    for (INT32 i = 0; i < n; ++i) EXPECT_NEAR(kernel[i], c.weights[i], 1e-4) << i;
  }
}

struct Blur {
  FloatArray kernel;
  FloatArray lookup;
  INT32 n = 0;

  explicit Blur(float radius) {
    float* k = nullptr;
    n = screen::BuildGaussianKernel(nullptr, radius, &k);
    kernel.reset(k);
    lookup.reset(screen::BuildKernelLookup(nullptr, k, n));
  }
  Plane Line(const Plane& source, INT32 bytes) const {
    Plane destination(source.size(), 77);
    screen::BlurLine(nullptr, lookup.get(), kernel.get(), n, source.data(), destination.data(),
                     static_cast<INT32>(source.size()) / bytes, bytes);
    return destination;
  }
};

TEST_F(Tones, BlurKeepsAConstantLineAtEveryLength) {
  const Blur blur(2);
  ASSERT_EQ(blur.n, 5);
  // Lines of 3 and 4 pixels are shorter than the kernel; 5 and more have head, body and tail.
  for (size_t count : {1u, 3u, 4u, 5u, 12u}) {
    EXPECT_EQ(blur.Line(Plane(count, 90), 1), Plane(count, 90)) << count;
    Plane colour;
    for (size_t i = 0; i < count; ++i) colour.insert(colour.end(), {10, 128, 250});
    EXPECT_EQ(blur.Line(colour, 3), colour) << count << " colour pixels";
  }
}

TEST_F(Tones, BlurSpreadsAnImpulseByTheKernel) {
  const Blur blur(2);
  const Plane impulse = {0, 0, 0, 0, 100, 0, 0, 0, 0};
  // 100 times 0.1051, 0.2628, 0.2643, rounded.
  EXPECT_EQ(blur.Line(impulse, 1), (Plane{0, 0, 11, 26, 26, 26, 11, 0, 0}));
  // At the end of a line the kernel part inside is renormalised: 100 * 0.2643 / 0.6322.
  const Plane atEnd = {100, 0, 0, 0, 0, 0};
  EXPECT_EQ(blur.Line(atEnd, 1)[0], 42);
}

TEST_F(Tones, ImageRowsAreBlurredEachOnItsOwn) {
  // Six 24-bit pixels a row, rows eight pixels apart: row 0 flat, row 1 an impulse in its
  // middle byte only.
  BITMAPINFOHEADER header = {};
  header.biWidth = 6;
  header.biHeight = 2;
  header.biBitCount = 24;
  constexpr int kRowLength = 8;
  Plane source(kRowLength * 2 * 3, 0);
  std::fill_n(source.begin(), 6 * 3, 60);
  source[(kRowLength + 2) * 3 + 1] = 200;
  Plane blurred(source.size(), 77);
  BYTE* destination = blurred.data();
  ASSERT_EQ(screen::BlurImageRows(&header, source.data(), 0, &destination, 0, kRowLength), 1);
  EXPECT_EQ(Plane(blurred.begin(), blurred.begin() + 18), Plane(18, 60));
  // Beyond the row's six pixels nothing is written.
  EXPECT_EQ(Plane(blurred.begin() + 18, blurred.begin() + 24), Plane(6, 77));
  Plane middle;
  for (int p = 0; p < 6; ++p) middle.push_back(blurred[(kRowLength + p) * 3 + 1]);
  // 200 times the kernel entry that reaches the impulse, renormalised at the ends: 0.1051 /
  // 0.6322 and 0.2628 / 0.8949 at the head, 0.2643 and 0.2628 in the body, 0.1051 / 0.8949 at
  // the tail, which the last pixel no longer reaches.
  EXPECT_EQ(middle, (Plane{33, 59, 53, 53, 23, 0}));
  EXPECT_EQ(blurred[(kRowLength + 2) * 3], 0);

  EXPECT_EQ(screen::BlurImageRows(&header, source.data(), 0, &destination, 0, 5), 0);
  header.biBitCount = 4;
  EXPECT_EQ(screen::BlurImageRows(&header, source.data(), 0, &destination, 0, kRowLength), 0);
}

TEST_F(Tones, ImageColumnIsCopiedTopRowFirst) {
  BITMAPINFOHEADER header = {};
  header.biWidth = 3;
  header.biHeight = 2;
  header.biBitCount = 24;
  const Plane image = {1,  2,  3,  4,  5,  6,  7,  8,  9,  //
                       10, 11, 12, 13, 14, 15, 16, 17, 18};
  Plane column(6, 0);
  ASSERT_EQ(screen::CopyImageColumn(&header, image.data(), column.data(), 1), 1);
  EXPECT_EQ(column, (Plane{4, 5, 6, 13, 14, 15}));
  EXPECT_EQ(screen::CopyImageColumn(&header, image.data(), column.data(), 3), 0);
}

}  // namespace
