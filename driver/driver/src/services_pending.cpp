/*
 * Wraps spooler queries and does small string work on names and paths for the plug-in.
 */
#include "services_pending.h"

#include <cstdlib>

PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer) {
  DWORD needed = 0;
  if (!GetPrinterW(printer, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    // The strings of the record lie in this same block, so the caller frees everything with one
    // free.
    BYTE* block = static_cast<BYTE*>(std::malloc(needed));
    if (block && GetPrinterW(printer, 2, block, needed, &needed))
      return reinterpret_cast<PRINTER_INFO_2W*>(block);
    std::free(block);
  }
  return nullptr;
}

int WideToNarrow(char* narrow, const WCHAR* wide, int capacity) {
  if (!narrow || capacity <= 0) return 1;
  narrow[0] = 0;
  if (!wide) return 1;
  const int length = lstrlenW(wide);
  // Shortens the text until it fits: with capacity 5, "abcdef" fails at 6 and 5 characters and is
  // kept as "abcd".
  for (int count = length; count > 0; --count) {
    // This length would cut a surrogate pair in half.
    if (count < length && wide[count] >= 0xDC00 && wide[count] <= 0xDFFF) continue;
    int n = WideCharToMultiByte(CP_OEMCP, 0, wide, count, narrow, capacity - 1, nullptr, nullptr);
    if (n > 0) {
      narrow[n] = 0;
      break;
    }
  }
  return 1;
}

BOOL GetUserNameW(LPWSTR, LPDWORD) { return FALSE; }

void CutPathToFolder(WCHAR* path) {
  if (!path) return;
  // The last separator stays.
  for (int i = lstrlenW(path); i > 0 && path[i - 1] != u'\\' && path[i - 1] != u'/'; --i)
    path[i - 1] = 0;
}

int QueryJobPrinterRibbon(PrivateDevmode*, DEVMODEW*, const WCHAR*, HANDLE) { return 0; }
