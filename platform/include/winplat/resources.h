// Resources carried inside a module: found by type and name through the module's handle.
// A library built here carries them as a table in its own image (v820_add_resources in
// cmake/V820.cmake; layout in winplat/resource_table.h).
#pragma once

#include <winplat/modules.h>
#include <winplat/types.h>

// A null module names the program. Names and types are integer ids (MAKEINTRESOURCE), "#n"
// for id n, or strings compared without regard to case, as file names are. The first entry of
// that type and name is found, whatever its language.
WINPLAT_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's bytes, valid while the module stays loaded; no copy is made.
WINPLAT_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WINPLAT_API LPVOID LockResource(HGLOBAL resourceData);
WINPLAT_API DWORD SizeofResource(HMODULE module, HRSRC resource);

#define FindResource FindResourceW

// The module of the code that calls it: each module that includes this header has its own
// copy of the function, whose address lies in that module.
static inline HINSTANCE AfxGetResourceHandle() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&AfxGetResourceHandle), &module);
  return module;
}
