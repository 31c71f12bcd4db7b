// Writes the printer's device profile (TLV820CMS.dat): an RGB profile of the ribbon's dyes,
// made with Little CMS 2 when the package is built.
//   device_profile_gen <output file>
#include <lcms2.h>

#include <cstdio>

namespace {

// The dyes' primaries and the card's white (D65), as xyY.
constexpr cmsCIExyY kWhite = {0.3127, 0.3290, 1.0};
constexpr cmsCIExyYTRIPLE kPrimaries = {
    {0.6200, 0.3300, 1.0},  // red
    {0.3000, 0.5800, 1.0},  // green
    {0.1550, 0.0800, 1.0},  // blue
};
constexpr double kGamma = 2.2;

bool Write(const char* file) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, kGamma);
  if (curve == nullptr) return false;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&kWhite, &kPrimaries, curves);
  cmsFreeToneCurve(curve);
  if (profile == nullptr) return false;
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsMLU* description = cmsMLUalloc(nullptr, 1);
  const bool described = description != nullptr &&
                         cmsMLUsetASCII(description, "en", "US", "V820 card printer ribbon") &&
                         cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
  if (description != nullptr) cmsMLUfree(description);
  const bool saved = described && cmsSaveProfileToFile(profile, file);
  cmsCloseProfile(profile);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: device_profile_gen <output file>\n");
    return 2;
  }
  if (!Write(argv[1])) {
    std::fprintf(stderr, "device_profile_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
