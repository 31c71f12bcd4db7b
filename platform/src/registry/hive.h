// The machine's registry on disk: one file under MachineDir("registry") that every process of
// the machine reads whole and replaces whole (write to a temp file, then rename) while it
// holds the registry's lock file, so that readers never see half a change and concurrent
// writers lose nothing. Internal to the registry area.
#pragma once

#include <winplat/types.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::registry {

struct Value {
  std::u16string name;  // empty for the key's default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string path;  // "HKEY_LOCAL_MACHINE\SOFTWARE\...", as first created
  std::vector<Value> values;

  Value* FindValue(std::u16string_view name);
};

// Every key below the predefined roots (the roots themselves always exist and hold no
// values), by folded path.
struct Hive {
  std::map<std::u16string, Key> keys;

  Key* Find(std::u16string_view path);
  bool HasSubkeys(std::u16string_view path) const;
};

// The registry as it is now. ERROR_SUCCESS, or ERROR_REGISTRY_CORRUPT for a file that cannot
// be read back.
DWORD ReadHive(Hive& hive);

// Applies `change` to the current registry under the lock. The result is stored when
// `change` returns ERROR_SUCCESS and sets its flag; the call returns what `change` returned
// or the error of storing it (ERROR_CANTWRITE). A corrupt store is never overwritten.
DWORD UpdateHive(const std::function<DWORD(Hive& hive, bool& changed)>& change);

// The text form of a hive and back; exposed for the tests.
std::string Serialize(const Hive& hive);
bool Parse(std::string_view text, Hive& hive);

}  // namespace winplat::registry
