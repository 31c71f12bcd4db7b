// The "Card && Ribbon" page: keeps the sheet's context, marks itself active, and applies the
// sheet with the feature push every time. Its controls come later.
#include "sheets.h"
#include "ui_pages.h"

namespace {

constexpr DWORD kCardRibbonPage = 1;

SheetContext* PageContext(HWND page) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
}

}  // namespace

INT_PTR CALLBACK CardRibbonPageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      SheetContext* context = PageContext(page);
      if (!header || !context) return FALSE;
      switch (header->code) {
        case PSN_SETACTIVE:
          context->ActivePage = kCardRibbonPage;
          SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
          return TRUE;
        case PSN_APPLY: {
          // This page's apply always pushes the features; the other pages' then no longer do.
          context->FeaturesPushed = 0;
          const int result = ApplySheet(page, context);
          context->FeaturesPushed = 1;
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
