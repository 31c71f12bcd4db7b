// The "Graphics" and "Graphics(Back)" pages: keep the sheet's context, mark themselves active
// and apply the sheet. Their controls come later.
#include "sheets.h"
#include "ui_pages.h"
#include "ui_resource_ids.h"

namespace {

constexpr DWORD kFrontPage = 2;
constexpr DWORD kBackPage = 3;

}  // namespace

INT_PTR CALLBACK GraphicsPageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Both pages share this procedure; the template tells which side a page shows.
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
      const bool back = sheetPage && !(sheetPage->dwFlags & PSP_DLGINDIRECT) &&
                        sheetPage->pszTemplate == MAKEINTRESOURCEW(IDD_GRAPHICS_BACK_PAGE);
      SetWindowLongPtrW(page, GWLP_USERDATA, back ? kBackPage : kFrontPage);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      auto* context = reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
      if (!header || !context) return FALSE;
      switch (header->code) {
        case PSN_SETACTIVE:
          context->ActivePage = static_cast<DWORD>(GetWindowLongPtrW(page, GWLP_USERDATA));
          SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
          return TRUE;
        case PSN_APPLY:
          return ApplySheet(page, context);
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
