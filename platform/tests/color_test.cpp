/*
 * Checks the calls for the colour directory and the standard colour profile on a scoped machine.
 * The calls answer with Windows paths, while the profile they write is opened through its host
 * path under the machine's root. Little CMS then judges that file by its effect on colours, not by
 * its bytes.
 */
#include <icm.h>

#include <lcms2.h>

#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The test framework builds a new fixture, and with it a new machine_, for each test.
class Color : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(Color, DirectorySizeIsAskedFirst) {
  DWORD size = 0;
  // The failing call still stores the size needed, which sizes the buffer for the second call.
  EXPECT_FALSE(GetColorDirectoryA(nullptr, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::string directory(size, '\0');
  ASSERT_TRUE(GetColorDirectoryA(nullptr, directory.data(), &size));
  EXPECT_STREQ(directory.c_str(), "C:\\Windows\\System32\\spool\\drivers\\color");
  EXPECT_FALSE(GetColorDirectoryA("\\\\other", directory.data(), &size));
}

// The standard profile lies in the colour folder and is a real sRGB profile: a transform from
// Little CMS 2's own sRGB to it keeps every colour.
TEST_F(Color, StandardSrgbProfileIsWrittenOnFirstUse) {
  char path[MAX_PATH];
  DWORD size = sizeof path;
  ASSERT_TRUE(GetStandardColorSpaceProfileA(nullptr, LCS_sRGB, path, &size));
  EXPECT_STREQ(path,
               "C:\\Windows\\System32\\spool\\drivers\\color\\sRGB Color Space Profile.icm");
  // The size returned counts the terminator.
  EXPECT_EQ(size, std::string(path).size() + 1);

  const auto file = machine_.Root() / "c/Windows/System32/spool/drivers/color" /
                    "sRGB Color Space Profile.icm";
  cmsHPROFILE written = cmsOpenProfileFromFile(file.c_str(), "r");
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(cmsGetColorSpace(written), cmsSigRgbData);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      cmsCreateTransform(srgb, TYPE_RGB_8, written, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(transform, nullptr);
  // Three pixels: black, white and a mixed colour. Rounding in the transform may move a channel by
  // 1.
  const BYTE in[] = {0, 0, 0, 255, 255, 255, 200, 30, 90};
  BYTE out[sizeof in];
  cmsDoTransform(transform, in, out, 3);
  for (size_t i = 0; i < sizeof in; ++i) EXPECT_NEAR(out[i], in[i], 1) << i;
  cmsDeleteTransform(transform);
  cmsCloseProfile(srgb);
  cmsCloseProfile(written);

  // A second call finds the same file.
  size = sizeof path;
  EXPECT_TRUE(GetStandardColorSpaceProfileA(nullptr, LCS_sRGB, path, &size));
}

TEST_F(Color, OnlySrgbHasAStandardProfile) {
  char path[MAX_PATH];
  DWORD size = sizeof path;
  // The buffer is large enough, so only the colour space asked for can make this fail.
  EXPECT_FALSE(GetStandardColorSpaceProfileA(nullptr, 0x57696E20, path, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
