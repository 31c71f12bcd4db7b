#include "icm_matching.h"

#include <icm.h>
#include <lcms2.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin_module.h"
#include "system_helpers.h"

namespace {

constexpr char16_t kDeviceProfileName[] = u"TLV820CMS.dat";

// A profile read through the file calls, so that the Windows path names it on any system.
cmsHPROFILE OpenProfile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  std::vector<BYTE> bytes;
  const DWORD size = GetFileSize(file, nullptr);
  DWORD read = 0;
  if (size != INVALID_FILE_SIZE && size > 0) {
    bytes.resize(size);
    if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size) bytes.clear();
  }
  CloseHandle(file);
  if (bytes.empty()) return nullptr;
  return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

std::string SrgbProfilePath() {
  char directory[MAX_PATH] = {};
  DWORD size = sizeof directory;
  if (!GetColorDirectoryA(nullptr, directory, &size)) return {};
  char profile[MAX_PATH] = {};
  size = sizeof profile;
  if (!GetStandardColorSpaceProfileA(nullptr, LCS_sRGB, profile, &size)) return {};
  const std::string dir = directory;
  const std::string file = profile;
  if (file.compare(0, dir.size(), dir) == 0) return file;
  return dir + "\\" + file;
}

std::string DeviceProfilePath() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(PluginModule(), path, MAX_PATH);
  CutPathToFolder(path);
  if (lstrlenW(path) + lstrlenW(kDeviceProfileName) >= MAX_PATH) return {};
  lstrcatW(path, kDeviceProfileName);
  char narrow[MAX_PATH] = {};
  WideToNarrow(narrow, path, MAX_PATH);
  return narrow;
}

}  // namespace

bool IcmMatching::Open() {
  Close();
  const std::string srgbPath = SrgbProfilePath();
  if (srgbPath.empty() || (srgb_ = OpenProfile(srgbPath)) == nullptr) return false;
  const std::string devicePath = DeviceProfilePath();
  cmsHPROFILE device = devicePath.empty() ? nullptr : OpenProfile(devicePath);
  if (device == nullptr) return false;
  transform_ = cmsCreateTransform(srgb_, TYPE_BGR_8, device, TYPE_BGR_8, INTENT_PERCEPTUAL,
                                  cmsFLAGS_NOCACHE);
  cmsCloseProfile(device);
  return transform_ != nullptr;
}

void IcmMatching::TransformRow(const BYTE* in, BYTE* out, DWORD pixels) const {
  if (transform_ == nullptr) return;
  // Without the cache every pixel is worked out, so a run of one colour (a card is mostly
  // white) is transformed once and its result repeated; the rest goes in one call.
  constexpr DWORD kRun = 16;
  const auto same = [&](DWORD a, DWORD b) { return std::memcmp(in + a * 3, in + b * 3, 3) == 0; };
  DWORD mixed = 0;  // the first pixel not transformed yet
  for (DWORD x = 0; x < pixels;) {
    DWORD end = x + 1;
    while (end < pixels && same(end, x)) ++end;
    if (end - x >= kRun) {
      if (x > mixed) cmsDoTransform(transform_, in + mixed * 3, out + mixed * 3, x - mixed);
      cmsDoTransform(transform_, in + x * 3, out + x * 3, 1);
      for (DWORD i = x + 1; i < end; ++i) std::memcpy(out + i * 3, out + x * 3, 3);
      mixed = end;
    }
    x = end;
  }
  if (pixels > mixed) cmsDoTransform(transform_, in + mixed * 3, out + mixed * 3, pixels - mixed);
}

void IcmMatching::Close() {
  if (transform_ != nullptr) cmsDeleteTransform(transform_);
  if (srgb_ != nullptr) cmsCloseProfile(srgb_);
  transform_ = nullptr;
  srgb_ = nullptr;
}
