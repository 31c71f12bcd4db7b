// The version dialog: the printer, the driver and the driver version from the driver's ini
// file beside the plug-in.
#include <windows.h>

#include "card_dialogs.h"
#include "system_helpers.h"
#include "ui_module.h"
#include "ui_resource_ids.h"
#include "version_dialog_ids.h"
#include <strsafe.h>

namespace {

constexpr int kDriverText = IDC_VERSION_DRIVER;
constexpr int kVersionText = IDC_VERSION_NUMBER;
constexpr UINT kPrinterDriverString = IDS_PRINTER_DRIVER;
constexpr UINT kVersionString = IDS_VERSION_LABEL;
constexpr int kPathChars = 256;
constexpr int kLineChars = 64;

void InitVersionDialog(HWND dialog, const SheetContext* context) {
  WCHAR folder[kPathChars] = {};
  // The plug-in's own module is named because a null handle would give the path of the process
  // that loaded it.
  GetModuleFileNameW(PluginModule, folder, kPathChars);
  CutPathToFolder(folder);
  WCHAR iniPath[kPathChars] = {};
  // The two parts are joined without a separator, so the folder must still end with its backslash
  // here.
  StringCchPrintfW(iniPath, kPathChars, TEXT("%s%s"), folder, TEXT("TLV820.ini"));
  WCHAR version[kPathChars] = {};
  // The third argument is the version shown when the file, the section or the key is missing.
  GetPrivateProfileStringW(TEXT("pVersion"), TEXT("DriverVer"), TEXT("2.113.0.0"), version,
                           kPathChars, iniPath);

  // A null context gives empty names, so the caption then reads " Driver Version" and the dialog
  // still opens.
  const WCHAR* printerName = context ? context->PrinterName : TEXT("");
  const WCHAR* driverName = context ? context->DriverName : TEXT("");
  WCHAR caption[260] = {};
  StringCchPrintfW(caption, 260, TEXT("%s %s"), printerName, TEXT("Driver Version"));
  SetWindowTextW(dialog, caption);

  WCHAR label[kLineChars] = {};
  WCHAR line[kLineChars] = {};
  LoadStringW(ResourceLibrary, kPrinterDriverString, label, kLineChars);
  // StringCchPrintfW cuts and terminates text that does not fit: the driver name, the space and
  // the label share 63 characters.
  StringCchPrintfW(line, kLineChars, TEXT("%s %s"), driverName, label);
  SetDlgItemTextW(dialog, kDriverText, line);

  // Both buffers are used again; emptying them keeps the first line's text out of the second if
  // the version label cannot be loaded.
  label[0] = 0;
  line[0] = 0;
  LoadStringW(ResourceLibrary, kVersionString, label, kLineChars);
  StringCchPrintfW(line, kLineChars, TEXT("%s %s"), label, version);
  SetDlgItemTextW(dialog, kVersionText, line);

  SetDlgItemTextW(dialog, IDOK, TEXT("OK"));
}

}  // namespace

INT_PTR CALLBACK VersionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The lParam is the SheetContext itself, not a PageParam as in the unit and resolution
      // dialogs.
      InitVersionDialog(dialog, reinterpret_cast<const SheetContext*>(lParam));
      break;
    case WM_COMMAND:
      // A high word of 0 is BN_CLICKED. OK and Cancel both end with 0, as there is nothing to
      // confirm.
      if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, 0);
      }
      break;
    default:
      break;
  }
  return 0;
}
