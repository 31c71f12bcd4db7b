// SetPrinterW: the printer's and the user's default DEVMODE.
#include <winspool.h>

#include "core/machine.h"
#include "spooler/printer_handle.h"
#include "spooler/store.h"

#include <cstring>
#include <system_error>

namespace {

using namespace winplat::spooler;

constexpr WORD kSmallestDevMode = 64;

// The DEVMODE's bytes, or nothing (ERROR_INVALID_PARAMETER) when its sizes make no sense.
std::optional<std::string> DevModeBytes(const DEVMODEW* devMode) {
  // The upper bound holds dmSize to the public structure; a driver's private bytes are counted by
  // dmDriverExtra alone.
  if (devMode->dmSize < kSmallestDevMode || devMode->dmSize > sizeof(DEVMODEW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const char*>(devMode);
  // The private bytes follow the public part directly: a dmSize of 220 with a dmDriverExtra of 100
  // copies 320 bytes. The caller's record must really be that long, since no separate length is
  // passed in.
  return std::string(bytes, bytes + devMode->dmSize + devMode->dmDriverExtra);
}

// A null DEVMODE clears the stored default, and clearing one that was never set also succeeds.
// Otherwise the record is written to a sibling file and renamed into place, with both kinds of
// failure gathered in ec and reported as ERROR_CANTWRITE.
BOOL StoreDevMode(const std::filesystem::path& path, const DEVMODEW* devMode) {
  if (!devMode) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return TRUE;
  }
  const std::optional<std::string> bytes = DevModeBytes(devMode);
  if (!bytes) return FALSE;
  std::filesystem::path temp = path;
  temp += ".new";
  std::error_code ec;
  if (winplat::WriteFileNoLinks(temp, *bytes))
    std::filesystem::rename(temp, path, ec);
  else
    ec = std::make_error_code(std::errc::io_error);
  if (ec) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  auto handle = LookupPrinter(printer);
  if (!handle) return FALSE;
  if (command != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (level != 2 && level != 8 && level != 9) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<PrinterEntry> entry = LoadPrinter(handle->Name());
  if (!entry) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // Handled before the administer check because level 9 changes the user's own default, for which
  // a handle opened with plain use access is enough.
  if (level == 9)
    return StoreDevMode(UserDevModePath(entry->name),
                        reinterpret_cast<PRINTER_INFO_9W*>(info)->pDevMode);
  if (!handle->MayAdminister()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const DEVMODEW* devMode = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(info)->pDevMode
                                       : reinterpret_cast<PRINTER_INFO_8W*>(info)->pDevMode;
  // Level 2 without a DEVMODE leaves the default as it is.
  if (level == 2 && !devMode) return TRUE;
  // At level 8 a null DEVMODE gets this far and removes the printer's default, unlike at level 2.
  return StoreDevMode(PrinterDir(entry->name) / "devmode.bin", devMode);
}
