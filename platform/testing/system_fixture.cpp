#include "winplat_testing/system.h"

#include <windows.h>

namespace winplat::testing {

void SetWindowsVersion(uint32_t major, uint32_t minor, const std::u16string& build) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  DWORD values[] = {major, minor};
  RegSetValueExW(key, u"CurrentMajorVersionNumber", 0, REG_DWORD,
                 reinterpret_cast<const BYTE*>(&values[0]), sizeof(DWORD));
  RegSetValueExW(key, u"CurrentMinorVersionNumber", 0, REG_DWORD,
                 reinterpret_cast<const BYTE*>(&values[1]), sizeof(DWORD));
  RegSetValueExW(key, u"CurrentBuildNumber", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(build.c_str()),
                 static_cast<DWORD>((build.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

}  // namespace winplat::testing
