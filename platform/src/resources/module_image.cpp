// Module handles as the load address of a module's image, found through the dynamic linker.
#include "resources/module_image.h"

#include <winplat/resources.h>

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace winplat {
namespace {

struct ImageSearch {
  HMODULE module;
  bool found = false;
  std::string name;
};

// Callback of dl_iterate_phdr: 0 goes on to the next module, 1 ends the walk. Only the first
// PT_LOAD segment is looked at, since one address is enough to identify the module.
int MatchImage(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ImageSearch*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
    // Segment addresses are relative to the load bias, so the two are added to get the address in
    // memory.
    const void* start = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    if (WinplatModuleHoldingAddress(start) != search->module) return 0;
    search->found = true;
    // Copied because the name belongs to the linker. The main program is listed with an empty
    // name.
    search->name = info->dlpi_name ? info->dlpi_name : "";
    return 1;
  }
  return 0;
}

}  // namespace

void* OpenModuleImage(HMODULE module) {
  if (!module) return ::dlopen(nullptr, RTLD_LAZY);
  ImageSearch search{module};
  ::dl_iterate_phdr(MatchImage, &search);
  if (!search.found) return nullptr;
  if (search.name.empty()) return ::dlopen(nullptr, RTLD_LAZY);
  // RTLD_NOLOAD never maps a file: it succeeds only for a module already loaded, and adds a
  // reference that the caller's dlclose gives back.
  return ::dlopen(search.name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

}  // namespace winplat

HMODULE WinplatModuleHoldingAddress(const void* address) {
  Dl_info info;
  if (!address || !::dladdr(address, &info) || !info.dli_fbase) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}
