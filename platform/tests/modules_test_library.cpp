// A library for LoadLibrary to load: records its DllMain calls and exports two functions.
#include "modules_probe.h"

#include <windows.h>

// No export marker: the declaration in <windows.h> exports DllMain.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  DllEvents().push_back({instance, reason});
  return reason == DLL_PROCESS_ATTACH && RefuseAttach() ? FALSE : TRUE;
}

extern "C" __attribute__((visibility("default"))) int Answer() {
  return 42;
}

// The library's own handle, found from an address inside it.
extern "C" __attribute__((visibility("default"))) HMODULE OwnHandle() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&OwnHandle), &module);
  return module;
}
