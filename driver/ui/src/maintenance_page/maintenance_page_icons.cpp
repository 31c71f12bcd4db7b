// The Maintenance page's icon buttons and the actions they run.
#include <windows.h>

#include "icon_button.h"
#include "maintenance_page.h"
#include "maintenance_page_ids.h"
#include "print_test.h"
#include "sheets.h"
#include "system_helpers.h"
#include "system_info.h"
#include "ui_module.h"
#include "ui_resource_ids.h"
#include "utility_processes.h"
#include <strsafe.h>

namespace {

// Lets the page itself act as three icon buttons: the mouse position is tested against the
// buttons, a press is remembered, and a release over the pressed button runs its action. Every
// release, with or without an action, loads the normal icons again and repaints. On a network
// printer the printer setting button takes no press and starts nothing. The button state sits in
// one shared IconButtons object, whose calls are given the page they are for.
constexpr int kPrintTestTemplate = IDD_PRINT_TEST;

// The values index kButtons, so both must keep the same order; kButtonCount also stands for no
// button hit.
enum Button : size_t { kTestPrint, kPrinterInfo, kPrinterSetting, kButtonCount };

// In the order the mouse is tested against them.
constexpr IconButton kButtons[kButtonCount] = {
    {IDC_TEST_PRINT, IDI_TEST_PRINT_NORMAL, IDI_TEST_PRINT_PRESSED, 0},
    {IDC_PRINTER_INFO, IDI_PRINTER_INFO_NORMAL, IDI_PRINTER_INFO_PRESSED, 0},
    {IDC_PRINTER_SETTING, IDI_PRINTER_SETTING_NORMAL, IDI_PRINTER_SETTING_PRESSED,
     IDI_PRINTER_SETTING_NETWORK},
};

IconButtons& Buttons() {
  static IconButtons buttons(kButtons);
  return buttons;
}

bool IsNetwork(HWND page) {
  SheetContext* context = MaintenanceContext(page);
  return context && context->IsNetworkPrinter;
}

void Repaint(HWND page) {
  RedrawWindow(page, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void OpenPrintTest(HWND page, SheetContext* context) {
  // It can live on the stack because DialogBoxParamW returns only after the dialog has ended.
  PageParam param{0, context};
  DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(kPrintTestTemplate), page,
                  PrintTestDialogProc, reinterpret_cast<LPARAM>(&param));
}

void OpenSystemInformation(HWND page, SheetContext* context) {
  PageParam param{0, context};
  ShowSystemInformation(&param, page);
}

void OpenUtility(SheetContext* context) {
  WCHAR folder[MAX_PATH] = {};
  WCHAR printer[260] = {};
  PrintTestPrinterName(*context, printer);
  // Without a driver folder nothing is started.
  if (DriverFolder(folder)) StartPrinterUtility(folder, printer);
}

}  // namespace

int MaintenanceIconId(HWND page, int control) {
  return Buttons().IconId(page, control);
}

void LoadMaintenanceIcons(HWND page) {
  Buttons().LoadNormal(page, IsNetwork(page));
}

void DrawMaintenanceIcon(HWND page, const DRAWITEMSTRUCT& item) {
  Buttons().Draw(page, item);
}

void MaintenanceMouseMove(HWND page, LPARAM lParam) {
  const size_t button = Buttons().At(page, lParam);
  // The cursor follows the same rule as MaintenanceButtonDown: only a button that would take a
  // press changes it.
  Buttons().SetCursor(page,
                      button != kButtonCount && !(button == kPrinterSetting && IsNetwork(page)));
}

void MaintenanceButtonDown(HWND page, LPARAM lParam) {
  const size_t button = Buttons().At(page, lParam);
  if (button == kButtonCount || (button == kPrinterSetting && IsNetwork(page))) return;
  Buttons().Press(page, button);
  Repaint(page);
  Buttons().SetCursor(page, true);
}

void MaintenanceButtonUp(HWND page, LPARAM lParam) {
  SheetContext* context = MaintenanceContext(page);
  const size_t button = Buttons().At(page, lParam);
  // A press on one button and a release over another, or over none, runs nothing.
  if (context && button != kButtonCount && Buttons().WasPressed(page, button)) {
    if (button == kTestPrint) {
      OpenPrintTest(page, context);
      Buttons().SetCursor(page, true);
    } else if (button == kPrinterInfo) {
      OpenSystemInformation(page, context);
      Buttons().SetCursor(page, true);
    } else if (!context->IsNetworkPrinter) {
      OpenUtility(context);
      Buttons().SetCursor(page, true);
    }
  }
  // Runs after the action has returned, and also when there was none, so a button does not keep
  // its pressed icon.
  LoadMaintenanceIcons(page);
  Repaint(page);
}

void MaintenanceMouseLeave(HWND page) {
  ReleaseCapture();
  Buttons().RestoreCursor(page);
}

void ForgetMaintenanceIcons(HWND page) {
  Buttons().Forget(page);
}
