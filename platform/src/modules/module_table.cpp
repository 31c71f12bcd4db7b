/*
 * Keeps one record per loaded object and finds it by handle, name or address. The lookups try the
 * existing records first and then ask the dynamic linker; an object found there gets a pinned
 * record through AdoptLoaded. New records are made in Adopt, which uses the link map as the
 * identity, so two dlopen handles of one object lead to the same record. The functions of
 * ModuleTable do not lock, so the caller holds Mutex() for the call and for as long as it uses the
 * returned record.
 */
#include "modules/module_table.h"

#include "core/text.h"
#include "files/no_case.h"
#include "files/paths.h"
#include "modules/module_info.h"

#include <dlfcn.h>
#include <link.h>

#include <functional>
#include <system_error>

namespace winplat {
namespace {

std::filesystem::path Normal(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::absolute(path, ec).lexically_normal();
}

std::filesystem::path ProgramPath() {
  std::error_code ec;
  // The link map of the program has an empty name, so its path comes from the proc file system
  // instead.
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

bool SameName(const std::filesystem::path& host, std::u16string_view name) {
  return EqualsNoCase(ToUtf16(host.filename().string()), name);
}

}  // namespace

ModuleTable& ModuleTable::Get() {
  static ModuleTable* table = new ModuleTable;  // libraries may be freed during exit
  return *table;
}

Module* ModuleTable::Find(HMODULE module) {
  if (!module) return Program();
  for (auto& [map, record] : modules_)
    if (record->Handle() == module) return record.get();
  return nullptr;
}

Module* ModuleTable::Program() {
  // Each call takes a new dlopen reference; Adopt keeps the first one in the record and drops the
  // later ones.
  return Adopt(::dlopen(nullptr, RTLD_LAZY), true);
}

Module* ModuleTable::Adopt(void* dl, bool pinned) {
  if (!dl) return nullptr;
  link_map* map = nullptr;
  if (::dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    ::dlclose(dl);
    return nullptr;
  }
  auto it = modules_.find(map);
  if (it != modules_.end()) {
    ::dlclose(dl);
    return it->second.get();
  }
  auto record = std::make_unique<Module>();
  record->hostPath = map->l_name && *map->l_name ? Normal(map->l_name) : ProgramPath();
  record->dl = dl;
  record->map = map;
  record->pinned = pinned;
  return modules_.emplace(map, std::move(record)).first->second.get();
}

Module* ModuleTable::AdoptLoaded(const char* hostName) {
  if (!*hostName) return Program();
  return Adopt(::dlopen(hostName, RTLD_LAZY | RTLD_NOLOAD), true);
}

void ModuleTable::Erase(Module* module) {
  // Read before the erase, which destroys the record.
  void* dl = module->dl;
  modules_.erase(module->map);
  ::dlclose(dl);
}

Module* ModuleTable::FindByName(std::u16string_view name) {
  const bool hasFolder = name.find_first_of(u"\\/:") != name.npos;
  std::filesystem::path wanted;
  if (hasFolder) {
    std::optional<std::filesystem::path> host = HostPath(name);
    if (!host) return nullptr;
    wanted = host->lexically_normal();
  }
  // A name with a folder must match the whole path, while a bare name is compared with the file
  // name alone.
  auto matches = [&](const std::filesystem::path& host) {
    return hasFolder ? host == wanted : SameName(host, name);
  };
  for (auto& [map, record] : modules_)
    if (matches(record->hostPath)) return record.get();

  // Objects the dynamic linker loaded without us.
  struct Search {
    std::function<bool(const std::filesystem::path&)> matches;
    std::string found;
  } search{matches, {}};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        // The program is listed with an empty name; it is checked last, after the iteration.
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        if (!s->matches(Normal(info->dlpi_name))) return 0;
        s->found = info->dlpi_name;
        return 1;
      },
      &search);
  // The callback only notes the name, and the object is opened once the iteration has ended.
  if (!search.found.empty()) return AdoptLoaded(search.found.c_str());
  if (matches(ProgramPath())) return Program();
  return nullptr;
}

Module* ModuleTable::FindByAddress(const void* address) {
  Dl_info info;
  link_map* map = nullptr;
  if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
    return nullptr;
  auto it = modules_.find(map);
  if (it != modules_.end()) return it->second.get();
  // An empty name stands for the program here, and AdoptLoaded turns it into Program().
  return AdoptLoaded(map->l_name ? map->l_name : "");
}

void* ModuleTable::OwnSymbol(const Module& module, const char* name) {
  void* symbol = ::dlsym(module.dl, name);
  if (!symbol) return nullptr;
  Dl_info info;
  link_map* map = nullptr;
  // dlsym also searches the libraries the module depends on. Without this check, a module that has
  // no DllMain would have a dependency's DllMain run in its place.
  if (!::dladdr1(symbol, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
      map != module.map)
    return nullptr;
  return symbol;
}

std::optional<ModuleInfo> LookupModule(HMODULE module) {
  ModuleTable& table = ModuleTable::Get();
  std::lock_guard lock(table.Mutex());
  Module* record = table.Find(module);
  if (!record) return std::nullopt;
  return ModuleInfo{record->hostPath, record->dl};
}

}  // namespace winplat
