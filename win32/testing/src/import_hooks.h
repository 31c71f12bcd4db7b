// Calls of a test's modules to a system library pointed at functions of the test's own: each
// module's import slots of the named entry points are rewritten.
#pragma once

#include <windows.h>

#include <cstddef>

namespace winplat::testing {

struct ImportHook {
  const char* name;   // the entry point, imported by name
  void* replacement;  // called in its place
  void** original;    // set to the entry point's own address when first found
};

// Rewrites the slots of the hooks' entry points that module imports from library (a name
// such as "winspool.drv", compared without case).
void RedirectImports(HMODULE module, const char* library, const ImportHook* hooks, size_t count);

// The same for the program itself and, from now on, for every module that the process loads
// (through the loader's notification); the modules loaded before it are the system's. Once a
// process: later calls do nothing.
void RedirectImportsOfTheProcess(const char* library, const ImportHook* hooks, size_t count);

}  // namespace winplat::testing
