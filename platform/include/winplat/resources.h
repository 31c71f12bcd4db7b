// Resources carried inside a module: found by type and name through the module's handle.
// A library built here carries them as a table in its own image (v820_add_resources in
// cmake/V820.cmake; layout in winplat/resource_table.h).
#pragma once

#include <winplat/types.h>

// A null module names the program. Names and types are integer ids (MAKEINTRESOURCE), "#n"
// for id n, or strings compared without regard to case. The first entry of that type and
// name is found, whatever its language.
WINPLAT_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's bytes, valid while the module stays loaded; no copy is made.
WINPLAT_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WINPLAT_API LPVOID LockResource(HGLOBAL resourceData);
WINPLAT_API DWORD SizeofResource(HMODULE module, HRSRC resource);

#define FindResource FindResourceW

// The module whose image holds `address`; null when none does.
WINPLAT_API HMODULE WinplatModuleHoldingAddress(const void* address);

// The module of the code that calls it (each module gets its own copy of this function).
static inline HINSTANCE AfxGetResourceHandle() {
  return WinplatModuleHoldingAddress(reinterpret_cast<const void*>(&AfxGetResourceHandle));
}
