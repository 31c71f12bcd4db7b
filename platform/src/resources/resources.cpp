// FindResourceW and its relatives over the resource table a module carries in its image.
#include "files/no_case.h"
#include "modules/module_info.h"

#include <winplat/errors.h>
#include <winplat/resource_table.h>
#include <winplat/resources.h>

#include <dlfcn.h>
#include <link.h>

namespace winplat {
namespace {

// The table the module carries; null with the last error set when it has none.
const WinplatResourceTable* TableOf(HMODULE module) {
  const std::optional<ModuleInfo> info = LookupModule(module);
  if (!info) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* symbol = ::dlsym(info->dlHandle, WINPLAT_RESOURCE_TABLE_SYMBOL);
  // dlsym also searches the libraries the module depends on: only its own table counts.
  link_map* own = nullptr;
  link_map* holder = nullptr;
  Dl_info found;
  const bool ours = symbol && ::dlinfo(info->dlHandle, RTLD_DI_LINKMAP, &own) == 0 &&
                    ::dladdr1(symbol, &found, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) &&
                    holder == own;
  if (!ours) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // The table lives in the module's image, as long as the module stays loaded.
  return reinterpret_cast<WinplatResourceTableFunction>(symbol)();
}

// "#123" names the integer id 123.
bool TextAsId(const WCHAR* text, WORD& id) {
  if (text[0] != u'#' || !text[1]) return false;
  DWORD value = 0;
  for (const WCHAR* p = text + 1; *p; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    value = value * 10 + (*p - u'0');
    if (value > 0xFFFF) return false;
  }
  id = static_cast<WORD>(value);
  return true;
}

bool NameMatches(const WinplatResourceName& entry, LPCWSTR wanted) {
  WORD id = 0;
  if (IS_INTRESOURCE(wanted))
    id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wanted));
  else if (!TextAsId(wanted, id))
    return entry.text && EqualsNoCase(entry.text, wanted);
  return !entry.text && entry.id == id;
}

const WinplatResourceEntry* EntryOf(HMODULE module, HRSRC resource) {
  const WinplatResourceTable* table = resource ? TableOf(module) : nullptr;
  const auto* entry = reinterpret_cast<const WinplatResourceEntry*>(resource);
  if (!table || entry < table->entries || entry >= table->entries + table->count) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return entry;
}

}  // namespace
}  // namespace winplat

using namespace winplat;

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  const WinplatResourceTable* table = TableOf(module);
  if (!table) return nullptr;
  // LANG_NEUTRAL asks for the best one: neutral, then the system's language (English, US),
  // then the first of any language.
  const WORD preferred[] = {language, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
  const WinplatResourceEntry* first = nullptr;
  const WinplatResourceEntry* best = nullptr;
  int bestRank = 2;
  bool typeFound = false;
  for (DWORD i = 0; i < table->count; ++i) {
    const WinplatResourceEntry& entry = table->entries[i];
    if (!NameMatches(entry.type, type)) continue;
    typeFound = true;
    if (!NameMatches(entry.name, name)) continue;
    if (!first) first = &entry;
    for (int rank = 0; rank < (language == LANG_NEUTRAL ? 2 : 1); ++rank) {
      if (entry.language == preferred[rank] && rank < bestRank) {
        best = &entry;
        bestRank = rank;
      }
    }
  }
  if (!best && language == LANG_NEUTRAL) best = first;
  if (best) return reinterpret_cast<HRSRC>(const_cast<WinplatResourceEntry*>(best));
  SetLastError(first      ? ERROR_RESOURCE_LANG_NOT_FOUND
               : typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND
                           : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return FindResourceExW(module, type, name, LANG_NEUTRAL);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const WinplatResourceEntry* entry = EntryOf(module, resource);
  return entry ? const_cast<BYTE*>(entry->data) : nullptr;
}

LPVOID LockResource(HGLOBAL resourceData) {
  return resourceData;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const WinplatResourceEntry* entry = EntryOf(module, resource);
  return entry ? entry->size : 0;
}
