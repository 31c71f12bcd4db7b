// The plug-in's property sheets: the four document pages and the device page registered with
// compstui, the sheet's context made, filled and freed, and what every document page does on
// apply and on help.
#pragma once

#include <windows.h>
#include <compstui.h>
#include <prcomoem.h>

#include "sheet_context.h"

class UiPlugin;
class FeatureList;

// One page a sheet registers.
struct PageEntry {
  INT_PTR TemplateId;   // MAKEINTRESOURCE of the resource library's template
  DWORD TitleStringId;  // kept, not used
  WCHAR Title[258];
  DLGPROC Procedure;
};

extern const PageEntry kDocumentPages[4];
extern const PageEntry kDevicePage;

// The creation parameter a page hands its modal sub-dialogs; lives on the caller's stack.
struct PageParam {
  BYTE Flags;  // the mode, set by the caller and written back by the sub-dialog
  SheetContext* Context;
};

// The PageParam a modal sub-dialog keeps in DWLP_USER, and its sheet's context; null before
// the dialog stored it.
inline PageParam* DialogParam(HWND dialog) {
  return reinterpret_cast<PageParam*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
inline SheetContext* DialogContext(HWND dialog) {
  PageParam* param = DialogParam(dialog);
  return param ? param->Context : nullptr;
}

// Shows the pages in a property sheet of the plug-in's own (no Apply, no context help), modally
// over `parent` and inside the pages' activation context; returns when it has closed.
void RunModalSheet(PROPSHEETPAGEW* pages, UINT count, const WCHAR* caption, HWND parent);

// IPrintOemUI2::DocumentPropertySheets and DevicePropertySheets. E_FAIL with
// ERROR_INVALID_PARAMETER for a missing or foreign PROPSHEETUI_INFO, else S_OK with the
// answer in its Result.
HRESULT AddDocumentPages(UiPlugin* plugin, PPROPSHEETUI_INFO info, LPARAM lParam,
                         IPrintCoreHelper* coreHelper, FeatureList* featureList);
HRESULT AddDevicePage(UiPlugin* plugin, PPROPSHEETUI_INFO info, LPARAM lParam,
                      IPrintCoreHelper* coreHelper, FeatureList* featureList);

// 1 when the spooler reports the printer as a network connection, else 0 (also when it cannot
// be asked).
DWORD IsNetworkPrinter(HANDLE printer);

// The apply of every document page (PSN_APPLY): the feature push unless the "Card && Ribbon"
// page has pushed in this sheet, the card kept, the status monitor told whether to show this
// printer, compstui told the sheet was applied. 1, or 0 without a context.
int ApplySheet(HWND page, SheetContext* context);

// Opens the driver's help file from the printer-driver folder; a path that cannot be formed
// opens nothing. Always 1.
int ShowDriverHelp(HWND page);
