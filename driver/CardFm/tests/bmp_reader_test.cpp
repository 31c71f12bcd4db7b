#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "separation_support.h"
#include "layer_panels/bmp_format.h"
#include "layer_panels/bmp_reader.h"
#include "winplat_testing/machine.h"
#include <wide_string.h>

namespace {

using separation_test::MakeBmp;

// An 8-bit palette whose entry i is the grey i, so a pixel's index is its grey value.
std::vector<DWORD> GreyPalette() {
  std::vector<DWORD> palette(256);
  for (DWORD i = 0; i < 256; ++i) palette[i] = i * 0x010101;
  return palette;
}

// Pixel (x, y) of a test image, counted from its top-left corner, is 1 + 16 y + x.
DWORD Numbered(LONG x, LONG y) {
  return DWORD(1 + 16 * y + x);
}

struct Plane {
  UINT32 width, height;
  std::vector<BYTE> bytes;
  BYTE At(UINT32 x, UINT32 y) const { return bytes[y * width + x]; }
};

Plane Place(const std::vector<BYTE>& file, UINT32 width, UINT32 height, int mirror, int* result) {
  Plane plane{width, height, std::vector<BYTE>(size_t{width} * height, 0)};
  BmpReader reader;
  *result = reader.Place(file.data(), file.size(), plane.bytes.data(), width, height, mirror);
  return plane;
}

struct PlacementCase {
  const char* name;
  LONG imageWidth, imageHeight;
  UINT32 planeWidth, planeHeight;
  int mirror;
  // The image pixel that plane pixel (x, y) takes; false where the plane stays 0.
  std::function<bool(UINT32 x, UINT32 y, LONG& ix, LONG& iy)> source;
};
void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpPlacementTest : public ::testing::TestWithParam<PlacementCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_P(BmpPlacementTest, PlacesEveryPixel) {
  const PlacementCase& c = GetParam();
  const std::vector<BYTE> file = MakeBmp(c.imageWidth, c.imageHeight, 8, GreyPalette(), Numbered);
  int result = 0;
  const Plane plane = Place(file, c.planeWidth, c.planeHeight, c.mirror, &result);
  ASSERT_EQ(result, 1);
  for (UINT32 y = 0; y < c.planeHeight; ++y) {
    for (UINT32 x = 0; x < c.planeWidth; ++x) {
      LONG ix = 0, iy = 0;
      const BYTE expected = c.source(x, y, ix, iy) ? BYTE(Numbered(ix, iy)) : 0;
      ASSERT_EQ(plane.At(x, y), expected) << "plane pixel " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    BmpReader, BmpPlacementTest,
    ::testing::Values(PlacementCase{"SameSizeTopRowFirst", 6, 4, 6, 4, 0,
                                    [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) {
                                      ix = LONG(x), iy = LONG(y);
                                      return true;
                                    }},
                      PlacementCase{"LargerIsCroppedAroundItsCentre", 8, 5, 4, 3, 0,
                                    [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) {
                                      ix = LONG(x) + 2, iy = LONG(y) + 1;
                                      return true;
                                    }},
                      PlacementCase{"SmallerIsCentredWithABorder", 4, 2, 8, 6, 0,
                                    [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) {
                                      ix = LONG(x) - 2, iy = LONG(y) - 2;
                                      return ix >= 0 && ix < 4 && iy >= 0 && iy < 2;
                                    }},
                      PlacementCase{"MirrorTurnsBy180Degrees", 6, 4, 6, 4, 1,
                                    [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) {
                                      ix = 5 - LONG(x), iy = 3 - LONG(y);
                                      return true;
                                    }},
                      PlacementCase{"OtherOrientationIsTurnedAQuarter", 6, 4, 4, 6, 0,
                                    [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) {
                                      ix = 5 - LONG(y), iy = LONG(x);
                                      return true;
                                    }},
                      PlacementCase{"TurnedAndCentred", 6, 2, 4, 8, 1,
                                    [](UINT32 x, UINT32 y, LONG& ix, LONG& iy) {
                                      ix = 6 - LONG(y), iy = LONG(x) - 1;
                                      return ix >= 0 && ix < 6 && iy >= 0 && iy < 2;
                                    }}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) {
      return std::string(param.param.name);
    });

struct GreyCase {
  const char* name;
  WORD bits;
  std::vector<DWORD> palette;
  DWORD pixel;
  BYTE grey;
};
void PrintTo(const GreyCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpGreyTest : public ::testing::TestWithParam<GreyCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_P(BmpGreyTest, GivesTheGreyOfThePixel) {
  const GreyCase& c = GetParam();
  const std::vector<BYTE> file =
      MakeBmp(3, 2, c.bits, c.palette, [&](LONG, LONG) { return c.pixel; });
  int result = 0;
  const Plane plane = Place(file, 3, 2, 0, &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(plane.At(1, 1), c.grey);
}

INSTANTIATE_TEST_SUITE_P(
    BmpReader, BmpGreyTest,
    ::testing::Values(
        // A 1 bit takes palette entry 0, a 0 bit entry 1.
        GreyCase{"OneBitSetTakesEntry0", 1, {0x000000, 0xFFFFFF}, 1, 0},
        GreyCase{"OneBitClearTakesEntry1", 1, {0x000000, 0xFFFFFF}, 0, 255},
        GreyCase{"EightBitsTakeTheLumaOfTheEntry",
                 8,
                 {0x000000, 0x102030},
                 1,
                 (117 * 0x30 + 601 * 0x20 + 306 * 0x10) >> 10},
        GreyCase{"IndexPastAShortPaletteIsBlack", 8, {0xFFFFFF, 0xFFFFFF}, 9, 0},
        GreyCase{"TwentyFourBitsGiveBlackAs255", 24, {}, 0x000000, 255},
        GreyCase{"TwentyFourBitsGiveWhiteAs0", 24, {}, 0xFFFFFF, 0},
        GreyCase{"TwentyFourBitsInvertTheLuma",
                 24,
                 {},
                 0x804020,
                 255 - ((117 * 0x20 + 601 * 0x40 + 306 * 0x80) >> 10)},
        GreyCase{"FourBitsGiveZero", 4, std::vector<DWORD>(16, 0x808080), 3, 0}),
    [](const ::testing::TestParamInfo<GreyCase>& param) { return std::string(param.param.name); });

// --- Files that are not trusted. ---

struct HeaderCase {
  const char* name;
  std::function<void(std::vector<BYTE>& file)> edit;
  int result;
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

BmpFileHeader& FileHeader(std::vector<BYTE>& file) {
  return *reinterpret_cast<BmpFileHeader*>(file.data());
}
BmpInfoHeader& InfoHeader(std::vector<BYTE>& file) {
  return *reinterpret_cast<BmpInfoHeader*>(file.data() + sizeof(BmpFileHeader));
}

class BmpHeaderTest : public ::testing::TestWithParam<HeaderCase> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// A 5 x 3 8-bit file with a 256-entry grey palette, edited; a refused file leaves the plane 0.
TEST_P(BmpHeaderTest, ChecksTheFileBeforeTrustingIt) {
  const HeaderCase& c = GetParam();
  std::vector<BYTE> file = MakeBmp(5, 3, 8, GreyPalette(), [](LONG, LONG) { return 77; });
  c.edit(file);
  int result = -1;
  const Plane plane = Place(file, 5, 3, 0, &result);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(plane.At(2, 1), c.result ? 77 : 0);
}

void InsertAfterInfoHeader(std::vector<BYTE>& file, size_t bytes) {
  file.insert(file.begin() + sizeof(BmpFileHeader) + sizeof(BmpInfoHeader), bytes, BYTE{0});
  InfoHeader(file).HeaderSize += static_cast<DWORD>(bytes);
  FileHeader(file).PixelStart += static_cast<DWORD>(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    BmpReader, BmpHeaderTest,
    ::testing::Values(
        HeaderCase{"Unchanged", [](std::vector<BYTE>&) {}, 1},
        HeaderCase{"Version5Header", [](auto& f) { InsertAfterInfoHeader(f, 124 - 40); }, 1},
        HeaderCase{"PaletteShortenedByColorsUsed",
                   [](auto& f) {
                     InfoHeader(f).ColorsUsed = 100;
                     FileHeader(f).PixelStart -= 156 * 4;
                     f.erase(f.begin() + 54 + 100 * 4, f.begin() + 54 + 256 * 4);
                   },
                   1},
        HeaderCase{"GapBeforeThePixels",
                   [](auto& f) {
                     f.insert(f.begin() + FileHeader(f).PixelStart, 10, BYTE{0x33});
                     FileHeader(f).PixelStart += 10;
                   },
                   1},
        HeaderCase{"WrongSignature", [](auto& f) { FileHeader(f).Type = 0x4142; }, 0},
        HeaderCase{"CoreHeaderSize", [](auto& f) { InfoHeader(f).HeaderSize = 12; }, 0},
        HeaderCase{"UnknownHeaderSize", [](auto& f) { InfoHeader(f).HeaderSize = 64; }, 0},
        HeaderCase{"UnknownBitCount", [](auto& f) { InfoHeader(f).BitCount = 7; }, 0},
        HeaderCase{"Compressed", [](auto& f) { InfoHeader(f).Compression = 1; }, 0},
        HeaderCase{"ZeroWidth", [](auto& f) { InfoHeader(f).Width = 0; }, 0},
        HeaderCase{"TopDownRows", [](auto& f) { InfoHeader(f).Height = -3; }, 0},
        HeaderCase{"PixelsInsideThePalette", [](auto& f) { FileHeader(f).PixelStart -= 4; }, 0},
        HeaderCase{"PixelsPastTheEnd",
                   [](auto& f) { FileHeader(f).PixelStart = DWORD(f.size()) + 1; }, 0},
        HeaderCase{"RowsCutShort", [](auto& f) { f.pop_back(); }, 0},
        HeaderCase{"SizeThatWrapsIn32Bits",
                   [](auto& f) {
                     InfoHeader(f).Width = 0x40000001;
                     InfoHeader(f).Height = 4;
                   },
                   0},
        HeaderCase{"SizeThatWrapsIn64Bits",
                   [](auto& f) {
                     InfoHeader(f).Width = 0x7FFFFFFF;
                     InfoHeader(f).Height = 0x7FFFFFFF;
                     InfoHeader(f).BitCount = 32;
                   },
                   0},
        HeaderCase{"OnlyTheFileHeader", [](auto& f) { f.resize(sizeof(BmpFileHeader)); }, 0}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) {
      return std::string(param.param.name);
    });

class BmpFileTest : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(BmpFileTest, ReadsAFileAndRefusesAMissingOne) {
  const WideString path = separation_test::WriteTempFile(TEXT("numbered.bmp"),
                                                         MakeBmp(6, 4, 8, GreyPalette(), Numbered));
  std::vector<BYTE> plane(6 * 4, 0);
  BmpReader reader;
  ASSERT_EQ(reader.ReadFile(path.c_str(), plane.data(), 6, 4, 0), 1);
  EXPECT_EQ(plane[0], Numbered(0, 0));
  EXPECT_EQ(plane[23], Numbered(5, 3));

  std::vector<BYTE> untouched(6 * 4, 0);
  EXPECT_EQ(reader.ReadFile(TEXT("C:\\no such folder\\none.bmp"), untouched.data(), 6, 4, 0), 0);
  EXPECT_EQ(reader.ReadFile(nullptr, untouched.data(), 6, 4, 0), 0);
  EXPECT_EQ(untouched, std::vector<BYTE>(6 * 4, 0));
}

}  // namespace
