// LoadLibrary, FreeLibrary, GetProcAddress and the module queries.
#include "core/text.h"
#include "files/out_string.h"
#include "files/paths.h"
#include "files/system_folders.h"
#include "modules/module_table.h"

#include <winplat/errors.h>
#include <winplat/files.h>
#include <winplat/modules.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace winplat {
namespace {

using DllEntry = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// Windows adds ".dll" to a name without an extension; a final '.' means "no extension".
std::u16string WithDllExtension(std::u16string_view name) {
  // Only the last path component decides: "a.b\foo" becomes "a.b\foo.dll" although its folder has
  // a dot, "foo." becomes "foo", and "foo.ocx" stays as it is.
  size_t slash = name.find_last_of(u"\\/");
  std::u16string_view last = slash == name.npos ? name : name.substr(slash + 1);
  if (last.ends_with(u'.')) return std::u16string(name.substr(0, name.size() - 1));
  if (last.find(u'.') == last.npos) return std::u16string(name) + u".dll";
  return std::u16string(name);
}

bool IsFile(const std::filesystem::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Picks the Windows error from the wording of the dlerror text, since dlopen gives no error
// number. A text that matches neither phrase, or no text at all, counts as a bad image.
DWORD LoadError(const char* message) {
  std::string_view text = message ? message : "";
  if (text.find("undefined symbol") != text.npos) return ERROR_PROC_NOT_FOUND;
  if (text.find("cannot open shared object") != text.npos) return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

// Where a bare name is looked for: the program's folder, the calling module's, the system's.
std::vector<std::filesystem::path> SearchFolders(const void* caller) {
  std::vector<std::filesystem::path> folders;
  ModuleTable& table = ModuleTable::Get();
  // The order matters, because LoadLibraryFrom takes the first folder that has the file. A caller
  // whose address belongs to no known object adds no folder.
  if (Module* program = table.Program()) folders.push_back(program->hostPath.parent_path());
  if (Module* calling = table.FindByAddress(caller))
    folders.push_back(calling->hostPath.parent_path());
  folders.push_back(DriveC() / "Windows" / "System32");
  return folders;
}

// Loads the file or counts one more load of it. The caller holds the table's mutex, which stays
// held while DllMain runs.
HMODULE Load(const std::filesystem::path& host) {
  ModuleTable& table = ModuleTable::Get();
  // Already in the process: ours counts one more load, another's stays as it is.
  if (void* loaded = ::dlopen(host.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    // The pinned argument applies only to an object that has no record yet. One that LoadLibrary
    // brought in keeps its unpinned record, and Adopt drops the extra reference.
    Module* module = table.Adopt(loaded, true);
    if (module && !module->pinned) ++module->loads;
    return module ? module->Handle() : nullptr;
  }
  // RTLD_NOW makes unresolved functions fail here, where they can be reported, and not at their
  // first call.
  void* dl = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    SetLastError(LoadError(::dlerror()));
    return nullptr;
  }
  Module* module = table.Adopt(dl, false);
  if (!module) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  // Set before DllMain runs, so a nested load of the same module counts up from 1.
  module->loads = 1;
  // The constructors of the library's globals have already run inside dlopen, so a global CWinApp
  // has registered itself by the time DllMain looks for it.
  auto entry = reinterpret_cast<DllEntry>(table.OwnSymbol(*module, "DllMain"));
  if (entry && !entry(module->Handle(), DLL_PROCESS_ATTACH, nullptr)) {
    // As Windows does, a refused attach is followed by the detach before the unload.
    entry(module->Handle(), DLL_PROCESS_DETACH, nullptr);
    table.Erase(module);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return module->Handle();
}

HMODULE LoadLibraryFrom(std::u16string_view fileName, const void* caller) {
  if (fileName.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::u16string name = WithDllExtension(fileName);
  ModuleTable& table = ModuleTable::Get();
  std::lock_guard lock(table.Mutex());
  if (name.find_first_of(u"\\/:") != name.npos) {
    std::optional<std::filesystem::path> host = HostPath(name);
    if (!host) return nullptr;
    if (!IsFile(*host)) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    return Load(*host);
  }
  // A module of that name that is loaded already is the one Windows gives.
  if (Module* loaded = table.FindByName(name)) {
    if (!loaded->pinned) ++loaded->loads;
    return loaded->Handle();
  }
  std::string narrow = ToUtf8(name);
  // The first folder with the file settles the outcome: if Load fails there, the later folders are
  // not tried.
  for (const std::filesystem::path& folder : SearchFolders(caller))
    if (IsFile(folder / narrow)) return Load(folder / narrow);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

// Shared by the W and A calls; size counts units of Char, which for the A call are UTF-8 bytes.
template <class Char>
DWORD ModuleFileName(HMODULE module, Char* fileName, DWORD size) {
  std::u16string name;
  {
    ModuleTable& table = ModuleTable::Get();
    std::lock_guard lock(table.Mutex());
    Module* record = table.Find(module);
    if (!record) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    name = WindowsPath(record->hostPath);
  }
  std::basic_string<Char> text;
  if constexpr (sizeof(Char) == 2)
    text = name;
  else
    text = ToUtf8(name);
  DWORD copied = CopyTruncated(std::basic_string_view<Char>(text), fileName, size);
  // A path that does not fit is reported by returning the whole buffer size: 20 characters into a
  // buffer of 10 return 10 with ERROR_INSUFFICIENT_BUFFER.
  if (copied < text.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return copied;
}

}  // namespace
}  // namespace winplat

using namespace winplat;

// The return address is taken here, in the exported function, because it must lie in the module
// that called LoadLibrary; SearchFolders finds that module's folder from it.
HMODULE LoadLibraryW(LPCWSTR fileName) {
  return LoadLibraryFrom(fileName ? std::u16string_view(fileName) : u"",
                         __builtin_return_address(0));
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  return LoadLibraryFrom(ToUtf16(fileName), __builtin_return_address(0));
}

BOOL FreeLibrary(HMODULE module) {
  ModuleTable& table = ModuleTable::Get();
  std::lock_guard lock(table.Mutex());
  // Find would take null for the program, so null is refused before the lookup.
  Module* record = module ? table.Find(module) : nullptr;
  if (!record) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A pinned record is not counted at all. After two loads the first call goes from 2 to 1 and
  // stops here; the second reaches 0 and goes on to detach.
  if (record->pinned || --record->loads > 0) return TRUE;
  if (auto entry = reinterpret_cast<DllEntry>(table.OwnSymbol(*record, "DllMain")))
    entry(module, DLL_PROCESS_DETACH, nullptr);
  // The detach may have loaded or freed other libraries; the record is looked up again.
  if ((record = table.Find(module))) table.Erase(record);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  ModuleTable& table = ModuleTable::Get();
  std::lock_guard lock(table.Mutex());
  // A null module searches the program itself.
  Module* record = table.Find(module);
  if (!record) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Ordinals are not supported: a name is needed.
  void* symbol = IS_INTRESOURCE(procName) ? nullptr : table.OwnSymbol(*record, procName);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  HMODULE module = nullptr;
  // The load count is left alone, so the caller owes no FreeLibrary, and the handle does not keep
  // the module loaded.
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, moduleName, &module)
             ? module
             : nullptr;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  std::u16string name = ToUtf16(moduleName);
  // The test is on the original pointer, since c_str() is never null and null has to reach the W
  // call to name the program.
  return GetModuleHandleW(moduleName ? name.c_str() : nullptr);
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  ModuleTable& table = ModuleTable::Get();
  std::lock_guard lock(table.Mutex());
  // With the address flag, moduleName is not text but an address inside the wanted module, and it
  // must not be read as a string.
  Module* record = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
                       ? table.FindByAddress(moduleName)
                   : moduleName ? table.FindByName(WithDllExtension(moduleName))
                                : table.Program();
  if (!record) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // Pinning lasts for the rest of the process and wins over the other flag; FreeLibrary then
  // leaves the module loaded whatever its count. Without either flag the caller gets a load of its
  // own to free.
  if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN)
    record->pinned = true;
  else if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && !record->pinned)
    ++record->loads;
  *module = record->Handle();
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  return ModuleFileName(module, fileName, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  return ModuleFileName(module, fileName, size);
}
