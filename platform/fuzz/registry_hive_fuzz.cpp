// The registry's file as another process (or a damaged disk) may leave it: read back through
// the registry calls, changed and stored again. A file that reads back must store as what it
// read.
#include <windows.h>

#include "registry/hive.h"
#include "winplat_testing/machine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::u16string_view kRoots[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                          u"HKEY_LOCAL_MACHINE", u"HKEY_USERS"};

// The root handle and the rest of a key's path; false for a path below no root.
bool Split(const std::u16string& path, HKEY* root, std::u16string* rest) {
  const size_t slash = path.find(u'\\');
  const std::u16string_view head = std::u16string_view(path).substr(0, slash);
  for (size_t i = 0; i < std::size(kRoots); ++i) {
    if (head != kRoots[i]) continue;
    *root = reinterpret_cast<HKEY>(reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) + i);
    *rest = slash == path.npos ? std::u16string() : path.substr(slash + 1);
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  const std::string text(reinterpret_cast<const char*>(data), size);
  winplat::registry::Hive hive;
  const bool parsed = winplat::registry::Parse(text, hive);
  if (parsed) {
    const std::string stored = winplat::registry::Serialize(hive);
    winplat::registry::Hive again;
    if (!winplat::registry::Parse(stored, again) ||
        winplat::registry::Serialize(again) != stored)
      std::abort();  // what was read does not read back as it was stored
  }
  const std::filesystem::path folder = machine.Root() / "registry";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "hive.reg", std::ios::binary | std::ios::trunc) << text;

  int tried = 0;
  for (const auto& [folded, key] : hive.keys) {
    if (++tried > 4) break;
    HKEY root = nullptr;
    std::u16string rest;
    if (!Split(key.path, &root, &rest)) continue;
    HKEY open = nullptr;
    if (RegOpenKeyExW(root, rest.c_str(), 0, KEY_ALL_ACCESS, &open) != ERROR_SUCCESS) continue;
    for (const auto& value : key.values) {
      DWORD type = 0, needed = 0;
      RegQueryValueExW(open, value.name.c_str(), nullptr, &type, nullptr, &needed);
      std::vector<BYTE> bytes(needed + 1);
      DWORD room = needed;
      RegQueryValueExW(open, value.name.c_str(), nullptr, &type, bytes.data(), &room);
    }
    const BYTE one = 1;
    RegSetValueExW(open, u"Fuzzed", 0, REG_BINARY, &one, 1);
    RegCloseKey(open);
    RegDeleteKeyW(root, rest.c_str());
  }
  HKEY created = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &created, nullptr) == ERROR_SUCCESS)
    RegCloseKey(created);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
