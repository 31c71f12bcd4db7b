// The colour folder of the machine and its standard sRGB profile.
#include <icm.h>

#include <lcms2.h>

#include "files/paths.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <system_error>

namespace {

constexpr char kColorDirectory[] = "C:\\Windows\\System32\\spool\\drivers\\color";
constexpr char kSrgbProfileName[] = "sRGB Color Space Profile.icm";

// Copies text and its NUL out as the colour calls do.
BOOL CopyOut(const std::string& text, LPSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.c_str(), needed);
  *size = needed;
  return TRUE;
}

bool IsThisMachine(LPCSTR machineName) {
  if (machineName == nullptr) return true;
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

// Writes the sRGB profile into the colour folder when it is not there yet; a file of another
// process that got there first is kept.
bool EnsureSrgbProfile(const std::string& windowsPath) {
  const auto host = winplat::HostPath(std::u16string(windowsPath.begin(), windowsPath.end()));
  if (!host) return false;
  std::error_code ec;
  if (std::filesystem::exists(*host, ec)) return true;
  std::filesystem::create_directories(host->parent_path(), ec);
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  if (profile == nullptr) return false;
  const std::filesystem::path partial = host->string() + ".partial" + std::to_string(::getpid());
  const bool saved = cmsSaveProfileToFile(profile, partial.c_str()) != 0;
  cmsCloseProfile(profile);
  if (saved) std::filesystem::rename(partial, *host, ec);
  if (!saved || ec) {
    std::filesystem::remove(partial, ec);
    return std::filesystem::exists(*host, ec);
  }
  return true;
}

}  // namespace

BOOL GetColorDirectoryA(LPCSTR machineName, LPSTR buffer, LPDWORD size) {
  if (!IsThisMachine(machineName)) return FALSE;
  return CopyOut(kColorDirectory, buffer, size);
}

BOOL GetStandardColorSpaceProfileA(LPCSTR machineName, DWORD profileId, LPSTR profile,
                                   LPDWORD size) {
  if (!IsThisMachine(machineName)) return FALSE;
  if (profileId != LCS_sRGB) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const std::string path = std::string(kColorDirectory) + "\\" + kSrgbProfileName;
  if (!EnsureSrgbProfile(path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return CopyOut(path, profile, size);
}
