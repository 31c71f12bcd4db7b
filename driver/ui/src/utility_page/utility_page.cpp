// The device sheet's Utility page: its texts and the firmware button, which starts the update
// program or brings the running one to the front.
#include "utility_page.h"

#include "icon_button.h"
#include "sheet_context.h"
#include "system_helpers.h"
#include "ui_module.h"
#include "ui_pages.h"
#include "ui_resource_ids.h"
#include "updater_processes.h"
#include "utility_page_ids.h"

namespace {

// The firmware button first; the other two stay hidden.
constexpr IconButton kUtilityButtons[] = {
    {IDC_FIRMWARE_UPDATE, IDI_FIRMWARE_NORMAL, IDI_FIRMWARE_PRESSED, IDI_FIRMWARE_NETWORK},
    {IDC_UTILITY_HIDDEN_ICON1, IDI_HIDDEN1_NORMAL, IDI_HIDDEN1_PRESSED, 0},
    {IDC_UTILITY_HIDDEN_ICON2, IDI_HIDDEN2_NORMAL, IDI_HIDDEN2_PRESSED, 0},
};
// Index into kUtilityButtons, compared with what At returns; it must follow the firmware entry if
// the table is reordered.
constexpr size_t kFirmware = 0;

IconButtons& UtilityButtons() {
  // Built on the first call and shared by every Utility page in the process, which is why the
  // calls name the page they mean.
  static IconButtons buttons(kUtilityButtons);
  return buttons;
}

SheetContext* ContextOf(HWND page) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
}

bool UtilityOnNetwork(HWND page) {
  SheetContext* context = ContextOf(page);
  // A page without a context counts as not being on the network, so it gets the normal icons.
  // OnButtonUp checks the context again before using it.
  return context && context->IsNetworkPrinter;
}

void InitUtilityPage(HWND page) {
  SetDlgItemTextW(page, IDC_UTILITY_HEADING, TEXT("Updating firmware"));
  SetDlgItemTextW(page, IDC_UTILITY_HINT,
                  TEXT("Click on the button to perform a printer firmware update."));
  UtilityButtons().LoadNormal(page, UtilityOnNetwork(page));
}

void RepaintNow(HWND window) {
  // Invalidating only marks the window; the UpdateWindow call that follows has it painted before
  // the handler returns.
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

void OnButtonDown(HWND page, LPARAM lParam) {
  const size_t button = UtilityButtons().At(page, lParam);
  // At returning Count() is taken to mean that no button lies under the point. This test also
  // keeps the index into kUtilityButtons below within range.
  if (button == UtilityButtons().Count() || UtilityOnNetwork(page)) return;
  UtilityButtons().Press(page, button);
  RepaintNow(GetDlgItem(page, kUtilityButtons[button].control));
  UtilityButtons().SetCursor(page, true);
}

void OnButtonUp(HWND page, LPARAM lParam) {
  if (UtilityButtons().At(page, lParam) == kFirmware && !UtilityOnNetwork(page)) {
    SheetContext* context = ContextOf(page);
    WCHAR folder[MAX_PATH] = {};
    // DriverFolder has to succeed first, because the program's path is built from this folder. The
    // click result is not used, so the page looks the same whether the program started, was
    // fronted or failed.
    if (context && DriverFolder(folder)) StartOrFrontUpdater(folder, context->PrinterName);
    UtilityButtons().SetCursor(page, true);
  }
  // Restores all buttons after any release on the page, including one that missed the button
  // pressed before.
  UtilityButtons().LoadNormal(page, UtilityOnNetwork(page));
  RepaintNow(page);
}

}  // namespace

int UtilityIconId(HWND page, int control) {
  return UtilityButtons().IconId(page, control);
}

INT_PTR CALLBACK UtilityPageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      // The context is stored first because InitUtilityPage asks UtilityOnNetwork, which reads it
      // from this slot.
      SetWindowLongPtrW(page, DWLP_USER, record ? record->lParam : 0);
      InitUtilityPage(page);
      break;
    }
    case WM_DRAWITEM:
      UtilityButtons().Draw(page, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_MOUSEMOVE:
      UtilityButtons().SetCursor(page, UtilityButtons().At(page, lParam) == kFirmware);
      break;
    case WM_LBUTTONDOWN:
      OnButtonDown(page, lParam);
      break;
    case WM_LBUTTONUP:
      OnButtonUp(page, lParam);
      break;
    case WM_DESTROY:
      EndUpdater();
      // Drops what the shared object keeps for this window, since that object outlives the page.
      UtilityButtons().Forget(page);
      break;
    default:
      break;
  }
  return 0;
}
