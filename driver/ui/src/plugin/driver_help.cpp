// The pages' Help button: the driver's help file from the printer-driver folder.
#include <windows.h>
#include <htmlhelp.h>
#include <winspool.h>

#include "sheets.h"
#include <strsafe.h>

namespace {

constexpr DWORD kDriverFolderChars = 260;
constexpr size_t kHelpPathChars = 260;
constexpr WCHAR kHelpFile[] = TEXT("\\3\\TLV820hhe.chm");

}  // namespace

int ShowDriverHelp(HWND page) {
  WCHAR path[kHelpPathChars] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(path),
                                  kDriverFolderChars * sizeof(WCHAR), &needed))
    return 1;
  // A path that does not fit is not opened cut: it could name another file.
  if (FAILED(StringCchCatW(path, kHelpPathChars, kHelpFile))) return 1;
  HtmlHelpW(page, path, HH_DISPLAY_TOPIC, 0);
  return 1;
}
