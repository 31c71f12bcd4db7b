#include "auxiliary/image_file_plane.h"
#include "auxiliary/lab_converter.h"
#include "auxiliary/plane_file_writer.h"
#include "unique_handle.h"

#include <winplat_testing/machine.h>

#include "separation_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <wide_string.h>

namespace {

using Bytes = std::vector<BYTE>;

struct RunLengthCase {
  const char* name;
  Bytes input;
  Bytes encoded;
};

TEST(RunLength, PacksRunsAndLiterals) {
  const RunLengthCase cases[] = {
      {"ten equal bytes", Bytes(10, 7), {0x89, 7}},
      {"three literals", {1, 2, 3}, {0x02, 1, 2, 3}},
      {"one byte", {9}, {0x00, 9}},
      {"nothing", {}, {}},
      {"literals then a run", {1, 2, 5, 5, 5}, {0x01, 1, 2, 0x82, 5}},
      {"a run of 128 at most", Bytes(130, 4), {0xFF, 4, 0x81, 4}},
  };
  for (const RunLengthCase& c : cases) EXPECT_EQ(EncodeRunLength(c.input), c.encoded) << c.name;

  // 200 bytes without a repeat: literal packets of at most 128.
  Bytes distinct(200);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<BYTE>(i);
  const Bytes packed = EncodeRunLength(distinct);
  ASSERT_EQ(packed.size(), 202u);
  EXPECT_EQ(packed[0], 127);
  EXPECT_EQ(packed[129], 71);
}

class PlaneFile : public ::testing::Test {
 protected:
  void SetUp() override {
    file_.Reset(CreateFileW(TEXT("C:\\plane.raw"), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file_);
  }

  Bytes Contents() {
    Bytes bytes(GetFileSize(file_.Get(), nullptr));
    SetFilePointer(file_.Get(), 0, nullptr, FILE_BEGIN);
    DWORD got = 0;
    ReadFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    return bytes;
  }
  static DWORD U32Be(const Bytes& b, size_t at) {
    return DWORD{b[at]} << 24 | DWORD{b[at + 1]} << 16 | DWORD{b[at + 2]} << 8 | b[at + 3];
  }

  winplat::testing::ScopedMachine machine_;
  UniqueFileHandle file_;
};

TEST_F(PlaneFile, HeaderCountsTheDataWrittenAfterIt) {
  Bytes data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
  PlaneFileWriter writer(file_.Get(), 1324, 2112, 1);
  writer.Write(std::span(data).first(60));
  writer.Write(std::span(data).subspan(60));
  EXPECT_EQ(writer.Close(), 136u);
  EXPECT_EQ(writer.Close(), 0u);

  const Bytes file = Contents();
  ASSERT_EQ(file.size(), 136u);
  const DWORD header[] = {36, 136, 1, 1324, 2112, 0x47524159 /* GRAY */, 1, 1, 4};
  for (size_t i = 0; i < std::size(header); ++i) EXPECT_EQ(U32Be(file, 4 * i), header[i]) << i;
  EXPECT_EQ(Bytes(file.begin() + 36, file.end()), data);
}

TEST_F(PlaneFile, WriterAfterOtherContentAndLargeWrites) {
  DWORD done = 0;
  WriteFile(file_.Get(), "lead", 4, &done, nullptr);
  Bytes big(10000, 0xAB);
  {
    PlaneFileWriter writer(file_.Get(), 2, 3, 4);
    writer.Write(Bytes(4000, 1));
    writer.Write(big);  // past the buffer: goes out directly, after what was buffered
    writer.Write(Bytes(5, 2));
  }  // closed by its destructor
  const Bytes file = Contents();
  ASSERT_EQ(file.size(), 4 + 36 + 14005u);
  EXPECT_EQ(U32Be(file, 4 + 4), 36 + 14005u);
  EXPECT_EQ(file[4 + 36 + 3999], 1);
  EXPECT_EQ(file[4 + 36 + 4000], 0xAB);
  EXPECT_EQ(file.back(), 2);
  EXPECT_EQ(SetFilePointer(file_.Get(), 0, nullptr, FILE_CURRENT), file.size());
}

TEST(LabConverter, GreyLevelsAndRoundTrip) {
  LabConverter lab;
  EXPECT_EQ(lab.GreyLevel({0, 0, 0}), 0);
  EXPECT_EQ(lab.GreyLevel({255, 255, 255}), 255);
  EXPECT_EQ(lab.GreyLevel({1, 1, 1}), 1);  // L* 0.27 -> 0.69 + 0.55, truncated
  EXPECT_LT(lab.GreyLevel({0, 0, 255}), lab.GreyLevel({255, 0, 0}));
  EXPECT_LT(lab.GreyLevel({255, 0, 0}), lab.GreyLevel({0, 255, 0}));

  const LabColor white = lab.ToLab({255, 255, 255});
  EXPECT_NEAR(white.L, 100, 0.01);
  EXPECT_NEAR(white.a, 0, 0.05);
  EXPECT_NEAR(white.b, 0, 0.05);
  for (RgbColor rgb : {RgbColor{200, 30, 90}, RgbColor{10, 250, 128}, RgbColor{128, 128, 128}}) {
    const RgbColor back = lab.ToRgb(lab.ToLab(rgb));
    EXPECT_NEAR(back.red, rgb.red, 1);
    EXPECT_NEAR(back.green, rgb.green, 1);
    EXPECT_NEAR(back.blue, rgb.blue, 1);
  }
}

}  // namespace

namespace {

using separation_test::MakeBmp;
using separation_test::WriteTempFile;

// Pixel (x, y) from the top-left corner: red 10 y + x, green and blue apart from it.
DWORD Numbered(LONG x, LONG y) {
  return DWORD(10 * y + x) << 16 | 0x00C0A0;
}

class ImageFilePlane : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(ImageFilePlane, CopiesTheRedOfEachPixelWhereTheImageLands) {
  const WideString rgb = WriteTempFile(TEXT("rgb.bmp"), MakeBmp(6, 4, 24, {}, Numbered));
  std::vector<DWORD> palette(256);
  for (DWORD i = 0; i < 256; ++i) palette[i] = Numbered(LONG(i % 10), LONG(i / 10));
  const WideString indexed =
      WriteTempFile(TEXT("indexed.bmp"),
                    MakeBmp(6, 4, 8, palette, [](LONG x, LONG y) { return DWORD(10 * y + x); }));
  struct Case {
    const char* name;
    const WideString& path;
    UINT32 width, height;
    bool invert;
    // The image pixel plane pixel (x, y) takes; false where the plane keeps its 0x55.
    bool (*source)(UINT32 x, UINT32 y, LONG& ix, LONG& iy);
  } cases[] = {
      {"24 bits, same size", rgb, 6, 4, false,
       [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) { return ix = LONG(x), iy = LONG(y), true; }},
      {"8 bits through the palette", indexed, 6, 4, false,
       [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) { return ix = LONG(x), iy = LONG(y), true; }},
      {"inverted", rgb, 6, 4, true,
       [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) { return ix = LONG(x), iy = LONG(y), true; }},
      {"centred in a larger plane", rgb, 10, 6, false,
       [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) {
         ix = LONG(x) - 2, iy = LONG(y) - 1;
         return ix >= 0 && ix < 6 && iy >= 0 && iy < 4;
       }},
      {"turned for a plane of the other orientation", rgb, 4, 6, false,
       [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) { return ix = 5 - LONG(y), iy = LONG(x), true; }},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> plane(size_t{c.width} * c.height, 0x55);
    ASSERT_EQ(LoadImageFileToPlane(c.path.c_str(), plane.data(), c.width, c.height, c.invert), 1)
        << c.name;
    for (UINT32 y = 0; y < c.height; ++y) {
      for (UINT32 x = 0; x < c.width; ++x) {
        LONG ix = 0, iy = 0;
        BYTE expected = 0x55;
        if (c.source(x, y, ix, iy)) expected = BYTE(Numbered(ix, iy) >> 16) ^ (c.invert ? 255 : 0);
        ASSERT_EQ(plane[y * c.width + x], expected) << c.name << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(ImageFilePlane, ReadsATopDownFile) {
  std::vector<BYTE> file = MakeBmp(3, 2, 24, {}, Numbered);
  // Stored top row first: swap the two rows and mark the height negative.
  const size_t pixels = 54, row = 12;
  std::swap_ranges(file.begin() + pixels, file.begin() + pixels + row, file.begin() + pixels + row);
  const LONG height = -2;
  std::memcpy(file.data() + 22, &height, sizeof height);
  const WideString path = WriteTempFile(TEXT("top-down.bmp"), file);
  std::vector<BYTE> plane(6, 0);
  ASSERT_EQ(LoadImageFileToPlane(path.c_str(), plane.data(), 3, 2, false), 1);
  EXPECT_EQ(plane, (std::vector<BYTE>{0, 1, 2, 10, 11, 12}));
}

TEST_F(ImageFilePlane, AFileTheKitCannotLoadLeavesThePlaneAlone) {
  const std::vector<BYTE> good = MakeBmp(3, 2, 24, {}, Numbered);
  struct Case {
    const char* name;
    void (*spoil)(std::vector<BYTE>& file);
  } cases[] = {
      {"not a bitmap", [](std::vector<BYTE>& f) { f[0] = 'X'; }},
      {"rows cut short", [](std::vector<BYTE>& f) { f.resize(f.size() - 1); }},
      {"compressed", [](std::vector<BYTE>& f) { f[30] = 1; }},
      {"4 bits", [](std::vector<BYTE>& f) { f[28] = 4; }},
      {"pixels before the headers end", [](std::vector<BYTE>& f) { f[10] = 20; }},
      {"a width that overflows the rows",
       [](std::vector<BYTE>& f) {
         const LONG width = 0x7FFFFFFF, height = 0x7FFFFFFF;
         std::memcpy(f.data() + 18, &width, sizeof width);
         std::memcpy(f.data() + 22, &height, sizeof height);
       }},
      {"only the file header", [](std::vector<BYTE>& f) { f.resize(14); }},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> file = good;
    c.spoil(file);
    const WideString path = WriteTempFile(TEXT("spoilt.bmp"), file);
    std::vector<BYTE> plane(6, 0x55);
    EXPECT_EQ(LoadImageFileToPlane(path.c_str(), plane.data(), 3, 2, false), 0) << c.name;
    EXPECT_EQ(plane, std::vector<BYTE>(6, 0x55)) << c.name;
  }
  std::vector<BYTE> plane(6, 0x55);
  EXPECT_EQ(LoadImageFileToPlane(TEXT("C:\\missing.bmp"), plane.data(), 3, 2, false), 0);
  EXPECT_EQ(LoadImageFileToPlane(nullptr, plane.data(), 3, 2, false), 0);
  EXPECT_EQ(LoadImageFileToPlane(TEXT("C:\\missing.bmp"), plane.data(), 0, 2, false), 0);
}

}  // namespace
