// GetPrinterDriverDirectoryW: the machine's printer-driver folder on drive C:.
#include <winspool.h>

#include "files/paths.h"
#include "spooler/store.h"

#include <cstring>
#include <system_error>

namespace {

using winplat::spooler::EscapeName;

// The folder of an environment's drivers, or nothing for an environment Windows lacks.
const char16_t* DriverFolder(const WCHAR* environment) {
  if (!environment || !*environment || EscapeName(environment) == EscapeName(u"Windows x64"))
    return u"C:\\Windows\\System32\\spool\\drivers\\x64";
  if (EscapeName(environment) == EscapeName(u"Windows NT x86"))
    return u"C:\\Windows\\System32\\spool\\drivers\\W32X86";
  return nullptr;
}

}  // namespace

BOOL GetPrinterDriverDirectoryW(LPWSTR name, LPWSTR environment, DWORD level, LPBYTE directory,
                                DWORD size, LPDWORD needed) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  if (name && *name) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const char16_t* folder = DriverFolder(environment);
  if (!folder) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  const std::u16string text(folder);
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  *needed = bytes;
  if (!directory || size < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The folder is there for what the caller puts into it.
  if (auto host = winplat::HostPath(text)) {
    std::error_code ec;
    std::filesystem::create_directories(*host, ec);
  }
  std::memcpy(directory, text.c_str(), bytes);
  return TRUE;
}
