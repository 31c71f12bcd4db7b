// A key handle as the registry calls read it. Internal to the registry area.
#pragma once

#include "registry/hive.h"

#include <winplat/registry.h>

#include <optional>
#include <string>

namespace winplat::registry {

struct OpenKey {
  std::u16string path;
  REGSAM access;
  bool isRoot;
};

// The key a handle (or a predefined key) names; nullopt for an unknown handle.
std::optional<OpenKey> Resolve(HKEY key);

// Whether the key still exists in the hive.
bool Exists(Hive& hive, const OpenKey& key);

}  // namespace winplat::registry
