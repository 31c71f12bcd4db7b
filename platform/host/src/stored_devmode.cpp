/*
 * Asks GetPrinterW first for the size, then for the level 2 record, and copies the DEVMODE out of
 * it.
 */
#include "stored_devmode.h"

namespace printer_core {

std::vector<BYTE> StoredDevMode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  if (dm == nullptr || dm->dmSize < 64 || dm->dmSize > sizeof(DEVMODEW)) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  // Takes the public and private parts together; dm points into buffer, which ends here.
  return {bytes, bytes + dm->dmSize + dm->dmDriverExtra};
}

}  // namespace printer_core
