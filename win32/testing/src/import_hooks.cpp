/*
 * Walks a loaded module's import table and overwrites the address slots of chosen functions, so
 * that the module's calls land on the replacements. The process-wide form keeps the hooks in
 * processHooks, patches the executable at once and has the loader call OnDllLoaded for later
 * modules, which repeats the walk on each. The library name and hook array are held by pointer, so
 * they must stay valid as long as modules can load.
 */
#include "import_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace winplat::testing {
namespace {

// Import slots can lie in read-only pages, so the page is opened for the store and then given back
// its earlier protection; if it cannot be opened, the slot keeps its target.
void Rewrite(ULONG_PTR* slot, void* replacement) {
  DWORD old = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return;
  *slot = reinterpret_cast<ULONG_PTR>(replacement);
  VirtualProtect(slot, sizeof *slot, old, &old);
}

// The loader's notification of a module loaded (LdrRegisterDllNotification's documented
// record; only the base address is read).
struct LoadedDll {
  ULONG flags;
  const void* fullName;
  const void* baseName;
  PVOID base;
  ULONG size;
};
using DllNotification = VOID(CALLBACK*)(ULONG reason, const LoadedDll* data, PVOID context);
using RegisterDllNotification = LONG(NTAPI*)(ULONG flags, DllNotification callback,
                                            PVOID context, PVOID* cookie);
constexpr ULONG kDllLoaded = 1;

struct ProcessHooks {
  const char* library;
  const ImportHook* hooks;
  size_t count;
};
ProcessHooks processHooks = {};

VOID CALLBACK OnDllLoaded(ULONG reason, const LoadedDll* data, PVOID) {
  if (reason == kDllLoaded)
    RedirectImports(static_cast<HMODULE>(data->base), processHooks.library, processHooks.hooks,
                    processHooks.count);
}

}  // namespace

void RedirectImports(HMODULE module, const char* library, const ImportHook* hooks, size_t count) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* imported = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       imported->Name != 0; ++imported) {
    if (_stricmp(reinterpret_cast<const char*>(base + imported->Name), library) != 0) continue;
    // The loader overwrites FirstThunk's entries with addresses, while OriginalFirstThunk's still
    // lead to the names. Both tables run in step: entry 3 of names describes the function in entry
    // 3 of slots.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base +
        (imported->OriginalFirstThunk ? imported->OriginalFirstThunk : imported->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const char*>(
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
      for (size_t i = 0; i < count; ++i) {
        const ImportHook& hook = hooks[i];
        if (std::strcmp(name, hook.name) != 0) continue;
        // A slot already redirected is left alone: saved as the original, the replacement would
        // end up calling itself.
        if (slots->u1.Function == reinterpret_cast<ULONG_PTR>(hook.replacement)) break;
        if (*hook.original == nullptr) *hook.original = reinterpret_cast<void*>(slots->u1.Function);
        Rewrite(&slots->u1.Function, hook.replacement);
        break;
      }
    }
  }
}

void RedirectImportsOfTheProcess(const char* library, const ImportHook* hooks, size_t count) {
  if (processHooks.hooks != nullptr) return;
  // Stored before registration because OnDllLoaded reads it; the non-null hooks pointer also turns
  // later calls away.
  processHooks = {library, hooks, count};
  RedirectImports(GetModuleHandleW(nullptr), library, hooks, count);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto registerNotification = reinterpret_cast<RegisterDllNotification>(
      GetProcAddress(ntdll, "LdrRegisterDllNotification"));
  PVOID cookie = nullptr;
  ASSERT_NE(registerNotification, nullptr);
  ASSERT_EQ(registerNotification(0, &OnDllLoaded, nullptr, &cookie), 0);
}

}  // namespace winplat::testing
