// The "Maintenance" page: keeps the sheet's context, marks itself active and applies the
// sheet. Its controls come later.
#include "sheets.h"
#include "ui_pages.h"

namespace {

// Handles the page's start and its sheet notifications. WM_INITDIALOG puts the page's lParam,
// which here is the SheetContext itself and not a PageParam, in DWLP_USER; notifications that come
// before that, or without a context, are answered FALSE.
constexpr DWORD kMaintenancePage = 4;

}  // namespace

INT_PTR CALLBACK MaintenancePageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      auto* context = reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
      if (!header || !context) return FALSE;
      switch (header->code) {
        case PSN_SETACTIVE:
          context->ActivePage = kMaintenancePage;
          // Zero in DWLP_MSGRESULT accepts the activation; returning TRUE makes the sheet read
          // that value.
          SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
          return TRUE;
        case PSN_APPLY: {
          const int result = ApplySheet(page, context);
          SetFocus(page);
          return result;
        }
        case PSN_HELP:
          return ShowDriverHelp(page);
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}
