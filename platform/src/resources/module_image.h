// What the resource functions need of a module: a dynamic-linker handle to look its table up.
// Internal to winplat.
#pragma once

#include <winplat/types.h>

namespace winplat {

// A dlopen handle of the module (null names the program) that the caller releases with
// dlclose; null for an unknown module.
void* OpenModuleImage(HMODULE module);

}  // namespace winplat
