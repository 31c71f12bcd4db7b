/*
 * Builds the colour library's full path from the folder of a given module, and loads the library
 * from the path it is handed.
 */
#include "job/color_library.h"


#include <cstring>
#include <strsafe.h>

namespace {

// The module's file name is read into this many characters.
constexpr DWORD kModuleNameChars = 256;
constexpr const CHAR* kLibraryName = "\\pn820cl.dll";

}  // namespace

ColorLibraryHolder::ColorLibraryHolder(const CHAR* path) : module_(LoadLibraryA(path)) {}

bool ColorLibraryPath(HMODULE module, CHAR (&path)[MAX_PATH]) {
  CHAR name[kModuleNameChars];
  DWORD length = GetModuleFileNameA(module, name, kModuleNameChars);
  // A name that does not fit returns the buffer size, so this also catches truncation.
  if (length == 0 || length >= kModuleNameChars) return false;
  CHAR* cut = std::strrchr(name, '\\');
  if (!cut) return false;
  *cut = '\0';
  return SUCCEEDED(StringCchPrintfA(path, MAX_PATH, "%s%s", name, kLibraryName));
}
