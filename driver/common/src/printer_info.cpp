/*
 * Fetches a printer's level 2 record with two calls, one for its size and one for its data; the
 * caller must release the returned block with free.
 */
#include "debug_log.h"
#include "system_helpers.h"

#include <cstdlib>

PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer) {
  constexpr DWORD kLevel = 2;
  DWORD needed = 0;
  if (!GetPrinterW(printer, kLevel, nullptr, 0, &needed) &&
      GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    BYTE* block = static_cast<BYTE*>(std::malloc(needed));
    if (block && GetPrinterW(printer, kLevel, block, needed, &needed))
      return reinterpret_cast<PRINTER_INFO_2W*>(block);
    // Saved because free may change the last error that the log line reads.
    DWORD error = GetLastError();
    std::free(block);
    SetLastError(error);
  }
  LogMessage("Registry_GetHL fail, level:%d, error code is %d\n", kLevel, GetLastError());
  return nullptr;
}
