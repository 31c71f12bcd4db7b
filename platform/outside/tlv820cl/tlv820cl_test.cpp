/*
 * Checks the pixel arithmetic against worked values and the profile functions against files on
 * disk. A table of cases feeds one test that adjusts a single pixel, and a second test runs whole
 * buffers. The profile tests let Little CMS make the profiles, save them to bytes and place them
 * on the C: drive of a scoped machine, so the library opens them by Windows path.
 */
#include "tlv820cl.h"

#include <lcms2.h>

#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

struct AdjustCase {
  const char* name;
  signed char brightness, contrast, saturation;
  std::array<BYTE, 3> in, out;
};
// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const AdjustCase& c, std::ostream* out) { *out << c.name; }

class Adjustment : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(Adjustment, FollowsTheRule) {
  const AdjustCase& c = GetParam();
  std::array<BYTE, 3> pixel = c.in;
  ColorAdjustmentN(pixel.data(), 1, c.brightness, c.contrast, c.saturation);
  EXPECT_EQ(pixel, c.out);
}

// Half brightness adds 50 * 255 / 100 = 127.5, so 10 becomes 137.5 and rounds to 138, while 200
// stops at 255.
INSTANTIATE_TEST_SUITE_P(
    ColorLibrary, Adjustment,
    ::testing::Values(
        AdjustCase{"ZerosKeepThePixel", 0, 0, 0, {12, 200, 77}, {12, 200, 77}},
        AdjustCase{"FullBrightnessIsWhite", 100, 0, 0, {12, 200, 77}, {255, 255, 255}},
        AdjustCase{"HalfBrightnessAddsHalfTheRange", 50, 0, 0, {10, 100, 200}, {138, 228, 255}},
        AdjustCase{"NoContrastIsMidGrey", 0, -100, 0, {12, 200, 77}, {128, 128, 128}},
        AdjustCase{"DoubleContrastSpreadsFromMid", 0, 100, 0, {100, 128, 200}, {72, 128, 255}},
        AdjustCase{"NoSaturationIsTheLuma", 0, 0, -100, {255, 0, 0}, {76, 76, 76}},
        AdjustCase{"ValuesBeyondTheRangeAreItsEnds", 127, 0, 0, {0, 0, 0}, {255, 255, 255}}),
    [](const ::testing::TestParamInfo<AdjustCase>& row) { return std::string(row.param.name); });

TEST(ColorLibrary, AdjustsEveryPixelOfABuffer) {
  BYTE pixels[] = {0, 0, 0, 10, 20, 30, 250, 250, 250};
  // The count is in pixels: 3 covers all nine bytes.
  ColorAdjustmentN(pixels, 3, -100, 0, 0);
  for (BYTE value : pixels) EXPECT_EQ(value, 0);
  BYTE gray[] = {0, 100, 255};
  GrayAdjustmentN(gray, 3, 0, -100);
  for (BYTE value : gray) EXPECT_EQ(value, 128);
}

class Profiles : public ::testing::Test {
 protected:
  // Writes a file at C:\<name> of the machine.
  std::string Place(const char* name, const std::vector<BYTE>& bytes) {
    std::filesystem::create_directories(machine_.Root() / "c");
    std::ofstream(machine_.Root() / "c" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return std::string("C:\\") + name;
  }
  static std::vector<BYTE> Saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // With a null buffer the call only reports the size needed; the second call fills the bytes.
    // The profile is closed here, so callers can pass a fresh one straight in.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<BYTE> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
  }
  winplat::testing::ScopedMachine machine_;
};

TEST_F(Profiles, OnlyRgbProfilesAreCorrect) {
  EXPECT_FALSE(IsCorrectICCProfile("C:\\missing.icm"));
  EXPECT_TRUE(IsCorrectICCProfile(Place("srgb.icm", Saved(cmsCreate_sRGBProfile())).c_str()));
  // The Lab profile opens but fails the colour space check; the text file fails to open as a
  // profile at all.
  EXPECT_FALSE(IsCorrectICCProfile(Place("lab.icm", Saved(cmsCreateLab4Profile(nullptr))).c_str()));
  EXPECT_FALSE(IsCorrectICCProfile(Place("text.icm", {'n', 'o', 't', ' ', 'I', 'C', 'C'}).c_str()));
}

TEST_F(Profiles, SrgbToSrgbKeepsColours) {
  HANDLE transform = StartRGBProfile(Place("srgb.icm", Saved(cmsCreate_sRGBProfile())).c_str());
  ASSERT_NE(transform, nullptr);
  BYTE pixels[] = {255, 255, 255, 0, 0, 0, 200, 40, 90};
  const std::vector<BYTE> before(std::begin(pixels), std::end(pixels));
  EXPECT_TRUE(ApplyRGBProfile(transform, pixels, 3));
  // A tolerance of one allows for rounding on the way through the transform.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(pixels[i], before[i], 1) << i;
  EndRGBProfile(transform);
  EXPECT_FALSE(ApplyRGBProfile(nullptr, pixels, 3));
}

}  // namespace
