// The process's module records. Internal to the modules area.
//
// One record per loaded object, keyed by its link map; an HMODULE is the record's address.
// A record that LoadLibrary made counts its loads and holds one dlopen reference; a record of
// an object that the dynamic linker (or someone else) loaded is pinned and never unloaded.
#pragma once

#include <winplat/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

struct link_map;

namespace winplat {

struct Module {
  std::filesystem::path hostPath;
  void* dl = nullptr;
  const link_map* map = nullptr;
  int loads = 0;
  bool pinned = false;

  HMODULE Handle() { return reinterpret_cast<HMODULE>(this); }
};

class ModuleTable {
 public:
  static ModuleTable& Get();

  // Held around every use of the table and while DllMain runs: a DllMain may load or free
  // other libraries, as under the Windows loader lock.
  std::recursive_mutex& Mutex() { return mutex_; }

  // The record an HMODULE names; null names the program. Null for an unknown handle.
  Module* Find(HMODULE module);
  Module* Program();
  // A loaded object whose file name (or, for a name with a folder, whose path) is `name`.
  Module* FindByName(std::u16string_view name);
  // The object that holds `address`.
  Module* FindByAddress(const void* address);

  // The record for a dlopen handle. A new record takes the handle over; for a known object
  // the extra reference is dropped. `pinned` marks a new record as not ours to unload.
  Module* Adopt(void* dl, bool pinned);
  // Drops a record and its dlopen reference.
  void Erase(Module* module);

  // The module's own export `name`, not one of a library it depends on.
  void* OwnSymbol(const Module& module, const char* name);

 private:
  Module* AdoptLoaded(const char* hostName);

  std::recursive_mutex mutex_;
  std::map<const link_map*, std::unique_ptr<Module>> modules_;
};

}  // namespace winplat
