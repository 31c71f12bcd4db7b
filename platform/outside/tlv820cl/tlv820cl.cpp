/*
 * Adjusts 8-bit RGB and grey pixels in place, and converts sRGB pixels to a device's colours
 * through Little CMS. The adjusting functions keep no state between calls. The profile functions
 * share one loader, which reads the file into memory and refuses a profile that is not RGB.
 * StartRGBProfile builds a transform from it, which the caller hands to ApplyRGBProfile as often
 * as needed and then once to EndRGBProfile.
 */
#include "tlv820cl.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }
int ToByte(double value) { return Clamp(static_cast<int>(std::lround(value)), 0, 255); }

int Saturate(int v, int luma, int s) { return ToByte(luma + (v - luma) * (100 + s) / 100.0); }
int Contrast(int v, int c) { return ToByte(128 + (v - 128) * (100 + c) / 100.0); }
int Brighten(int v, int b) { return ToByte(v + b * 255 / 100.0); }

// The whole profile file, read through the file calls so that Windows paths work.
std::vector<BYTE> ReadWholeFile(LPCSTR path) {
  std::vector<BYTE> bytes;
  if (path == nullptr) return bytes;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  const DWORD size = GetFileSize(file, nullptr);
  DWORD read = 0;
  // An empty file and a failed size query leave bytes empty, the same answer as a file that does
  // not open.
  if (size != INVALID_FILE_SIZE && size > 0) {
    bytes.resize(size);
    if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size) bytes.clear();
  }
  CloseHandle(file);
  return bytes;
}

cmsHPROFILE OpenRgbProfile(LPCSTR path) {
  const std::vector<BYTE> bytes = ReadWholeFile(path);
  if (bytes.empty()) return nullptr;
  cmsHPROFILE profile =
      cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  if (profile != nullptr && cmsGetColorSpace(profile) != cmsSigRgbData) {
    cmsCloseProfile(profile);
    return nullptr;
  }
  return profile;
}

}  // namespace

void ColorAdjustmentN(BYTE* rgb, int count, signed char brightness, signed char contrast,
                      signed char saturation) {
  if (rgb == nullptr || (brightness == 0 && contrast == 0 && saturation == 0)) return;
  const int b = Clamp(brightness, -100, 100);
  const int c = Clamp(contrast, -100, 100);
  const int s = Clamp(saturation, -100, 100);
  for (int i = 0; i < count; ++i, rgb += 3) {
    // The weights add up to 1024, so the shift by 10 divides them out: pure red gives 306 * 255 >>
    // 10 = 76. It is taken before the loop overwrites the channels.
    const int luma = (306 * rgb[0] + 601 * rgb[1] + 117 * rgb[2]) >> 10;
    // Each step is clamped before the next: 200 at contrast 100 stops at 255, not 272, so
    // brightness -50 then gives 128.
    for (int k = 0; k < 3; ++k)
      rgb[k] = static_cast<BYTE>(Brighten(Contrast(Saturate(rgb[k], luma, s), c), b));
  }
}

void GrayAdjustmentN(BYTE* gray, int count, signed char brightness, signed char contrast) {
  if (gray == nullptr || (brightness == 0 && contrast == 0)) return;
  const int b = Clamp(brightness, -100, 100);
  const int c = Clamp(contrast, -100, 100);
  for (int i = 0; i < count; ++i) gray[i] = static_cast<BYTE>(Brighten(Contrast(gray[i], c), b));
}

void GrayAdjustmentTRC(BYTE* gray, int count, const BYTE* curve) {
  if (gray == nullptr || curve == nullptr) return;
  for (int i = 0; i < count; ++i) gray[i] = curve[gray[i]];
}

BOOL IsCorrectICCProfile(LPCSTR path) {
  cmsHPROFILE profile = OpenRgbProfile(path);
  if (profile == nullptr) return FALSE;
  cmsCloseProfile(profile);
  return TRUE;
}

HANDLE StartRGBProfile(LPCSTR path) {
  cmsHPROFILE device = OpenRgbProfile(path);
  if (device == nullptr) return nullptr;
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      srgb != nullptr
          ? cmsCreateTransform(srgb, TYPE_RGB_8, device, TYPE_RGB_8, INTENT_PERCEPTUAL, 0)
          : nullptr;
  // Little CMS transforms do not need their profiles once created, so both are closed here, also
  // when the transform failed.
  if (srgb != nullptr) cmsCloseProfile(srgb);
  cmsCloseProfile(device);
  return transform;
}

BOOL ApplyRGBProfile(HANDLE transform, BYTE* rgb, int count) {
  if (transform == nullptr || rgb == nullptr || count < 0) return FALSE;
  // One buffer can be input and output because both formats take three bytes a pixel.
  cmsDoTransform(transform, rgb, rgb, static_cast<cmsUInt32Number>(count));
  return TRUE;
}

void EndRGBProfile(HANDLE transform) {
  if (transform != nullptr) cmsDeleteTransform(transform);
}
