// The document sheet's "Maintenance" page (dialog 1133): three icon buttons that open the
// print test, the System Information sheet and the printer utility, and the "Other setting"
// group. The page procedure is MaintenancePageProc (ui_pages.h).
#pragma once

#include <windows.h>

struct SheetContext;

// The driver whose printers get the manual-eject box.
inline constexpr const WCHAR* kManualEjectDriver = TEXT("PELNOR MX-145");

// The resource id of the icon that the page's icon button `control` (IDC_TEST_PRINT,
// IDC_PRINTER_INFO, IDC_PRINTER_SETTING) shows now; 0 when it shows none.
int MaintenanceIconId(HWND page, int control);

// The icon buttons: their icons loaded with the page, drawn, the mouse over them handled, and
// everything let go with the page.
void LoadMaintenanceIcons(HWND page);
void DrawMaintenanceIcon(HWND page, const DRAWITEMSTRUCT& item);
void MaintenanceMouseMove(HWND page, LPARAM lParam);
void MaintenanceButtonDown(HWND page, LPARAM lParam);
void MaintenanceButtonUp(HWND page, LPARAM lParam);
void MaintenanceMouseLeave(HWND page);
void ForgetMaintenanceIcons(HWND page);

SheetContext* MaintenanceContext(HWND page);
