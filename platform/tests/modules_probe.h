// What the modules test library's DllMain saw, kept in a library of its own so that it
// outlives the test library's unloading.
#pragma once

#include <windows.h>

#include <vector>

#define MODULES_PROBE_API __attribute__((visibility("default")))

struct DllEvent {
  HINSTANCE instance;
  DWORD reason;
  bool operator==(const DllEvent&) const = default;
};

MODULES_PROBE_API std::vector<DllEvent>& DllEvents();
// When set, the test library's DllMain refuses DLL_PROCESS_ATTACH.
MODULES_PROBE_API bool& RefuseAttach();
