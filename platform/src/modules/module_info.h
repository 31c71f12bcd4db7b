// What the stand-in knows of a module, for areas that read a module's contents (resources).
// Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <filesystem>
#include <optional>

namespace winplat {

struct ModuleInfo {
  std::filesystem::path hostPath;  // the loaded file
  void* dlHandle = nullptr;        // for dlsym; valid while the module stays loaded
};

// The module an HMODULE names (null names the program); nullopt for an unknown or freed one.
std::optional<ModuleInfo> LookupModule(HMODULE module);

}  // namespace winplat
