// Another process of the machine for the registry tests.
//   registry_peer get NAME          prints the REG_SZ value NAME of HKLM\SOFTWARE\V820Test
//   registry_peer set PREFIX COUNT  writes values PREFIX0 .. PREFIX<COUNT-1> there, one by one
#include "core/text.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  HKEY key = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\V820Test", &key) != ERROR_SUCCESS) return 3;
  int status = 2;
  if (std::strcmp(argv[1], "get") == 0) {
    WCHAR value[256] = {};
    DWORD size = sizeof value;
    std::u16string name = winplat::ToUtf16(argv[2]);
    status = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                              &size) == ERROR_SUCCESS
                 ? 0
                 : 1;
    if (status == 0) std::printf("%s", winplat::ToUtf8(value).c_str());
  } else if (std::strcmp(argv[1], "set") == 0 && argc == 4) {
    status = 0;
    for (int i = 0, count = std::atoi(argv[3]); i < count; ++i) {
      std::u16string name = winplat::ToUtf16(argv[2] + std::to_string(i));
      DWORD data = static_cast<DWORD>(i);
      if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                         sizeof data) != ERROR_SUCCESS)
        status = 1;
    }
  }
  RegCloseKey(key);
  return status;
}
