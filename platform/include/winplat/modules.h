// Loading libraries by name, resolving their exports, DllMain.
//
// An HMODULE names a module record of the stand-in. A library's DllMain is called with
// DLL_PROCESS_ATTACH when LoadLibrary first loads it (FALSE makes the load fail) and with
// DLL_PROCESS_DETACH before the last FreeLibrary unloads it; libraries that the dynamic
// linker loaded are known by name and address but never unloaded.
#pragma once

#include <winplat/types.h>

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Declared here so that the DllMain a module defines is exported and the loader finds it.
extern "C" WINPLAT_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// A bare name gets ".dll" when it has no extension and is searched in the program's folder,
// the calling module's folder and the system folder; a name with a folder is taken as it is.
WINPLAT_API HMODULE LoadLibraryW(LPCWSTR fileName);
WINPLAT_API HMODULE LoadLibraryA(LPCSTR fileName);
WINPLAT_API BOOL FreeLibrary(HMODULE module);
// Only the module's own exports, by name.
WINPLAT_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// Null names the program.
WINPLAT_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
WINPLAT_API HMODULE GetModuleHandleA(LPCSTR moduleName);

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001UL
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002UL
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004UL
// With FLAG_FROM_ADDRESS, moduleName is an address inside the module.
WINPLAT_API BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);

// The module's file as a Windows path (Z:\... or C:\...). A buffer too small gets the name cut
// to size - 1 characters and a NUL; the result is then size, with ERROR_INSUFFICIENT_BUFFER.
WINPLAT_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
WINPLAT_API DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

#define LoadLibrary LoadLibraryW
#define GetModuleHandle GetModuleHandleW
#define GetModuleHandleEx GetModuleHandleExW
#define GetModuleFileName GetModuleFileNameW
