// The holder of the outside colour library pn820cl of one job. Its entry points are looked up
// when they are called; a library or entry point that is missing gives -1.
#pragma once

#include <windows.h>

#include "unique_handle.h"

class ColorLibraryHolder {
 public:
  // Loads the library at path; a failed load leaves the holder empty.
  explicit ColorLibraryHolder(const CHAR* path);

  bool IsLoaded() const { return static_cast<bool>(module_); }

  // The int result of entry point name called with args (all int), or -1 when it is missing.
  template <typename... Args>
  int Call(const CHAR* name, Args... args) const {
    FARPROC entry = module_ ? GetProcAddress(module_.Get(), name) : nullptr;
    if (!entry) return -1;
    return reinterpret_cast<int (*)(Args...)>(entry)(args...);
  }

 private:
  UniqueModule module_;
};

// The path of pn820cl.dll beside the module; false when the module's own path is not known
// whole (a cut name would point into another folder).
bool ColorLibraryPath(HMODULE module, CHAR (&path)[MAX_PATH]);
