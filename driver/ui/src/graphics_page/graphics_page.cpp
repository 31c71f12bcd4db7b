// The "Graphics" and "Graphics(Back)" pages: one procedure for both, the page's number by its
// template, its property-sheet notifications and the "Graphic" setting it edits.
#include "graphics_page.h"

#include <commctrl.h>

#include "settings_access.h"
#include "ui_pages.h"
#include "ui_resource_ids.h"

using namespace graphics_page;

namespace {

// Prepares a page in a fixed order: the context and the page number go into the window first,
// because the helpers called afterwards get only the window and read both from there. Without a
// context it stops early and the controls stay as the template made them.
void InitGraphicsPage(HWND page, const PROPSHEETPAGEW* sheetPage) {
  SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
  // Both pages share this procedure; the template tells which side a page shows.
  const bool back = sheetPage && !(sheetPage->dwFlags & PSP_DLGINDIRECT) &&
                    sheetPage->pszTemplate == MAKEINTRESOURCEW(IDD_GRAPHICS_BACK_PAGE);
  const DWORD number = back ? kGraphicsBackPage : kGraphicsFrontPage;
  SetWindowLongPtrW(page, GWLP_USERDATA, static_cast<LONG_PTR>(number));
  SheetContext* context = GraphicsPageContext(page);
  if (!context) return;
  BindFormatLibrary();
  // Set here so that a PSN_SETACTIVE for this same page finds its number already active and does
  // not load the controls a second time.
  context->ActivePage = number;
  SetGraphicsPageTexts(page);
  // The template's resolution list and label stay hidden; the resolution is chosen in the dialog
  // behind kResolutionButton.
  ShowWindow(GetDlgItem(page, kResolutionLabel), SW_HIDE);
  ShowWindow(GetDlgItem(page, kResolutionList), SW_HIDE);
  SetUpGraphicsControls(page);
  WriteSampleFiles();
  // Comes after the controls are set up, since it shows the block's values in them.
  LoadGraphicsPage(page);
  PlaceSampleFrames(page);
  SetClassLongPtrW(page, GCLP_HCURSOR, 0);
}

LRESULT GraphicsPageNotify(HWND page, const NMHDR* header) {
  SheetContext* context = GraphicsPageContext(page);
  if (!header || !context) return 0;
  switch (header->code) {
    case PSN_HELP:
      ShowDriverHelp(page);
      return 1;
    case PSN_APPLY:
      // 1 means handled, with PSNRET_NOERROR left in DWLP_MSGRESULT.
      return ApplySheet(page, context);
    case PSN_SETACTIVE: {
      const DWORD number = GraphicsPageNumber(page);
      const bool other = context->ActivePage != number;
      // The resolution dialog picks its side by ActivePage, so this must name the visible page
      // before a dialog is opened from it.
      context->ActivePage = number;
      // Reloads only when another page was active: going from page 3 to page 2 loads, while
      // activating page 2 again keeps its controls as they are.
      if (other) LoadGraphicsPage(page);
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

// Null until WM_INITDIALOG has stored the context. Controls can send messages before that, hence
// the checks in GraphicsPageProc.
SheetContext* GraphicsPageContext(HWND page) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
}

DWORD GraphicsPageNumber(HWND page) {
  return static_cast<DWORD>(GetWindowLongPtrW(page, GWLP_USERDATA));
}

// The page's parent is the property sheet; PSM_CHANGED makes it enable Apply.
void MarkGraphicsPageChanged(HWND page) {
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// Both sides travel as one block of sizeof(Sides) bytes, so a later WriteGraphic also puts back
// the side the page did not change.
bool ReadGraphic(SheetContext* context, GraphicSetting* graphic) {
  return SUCCEEDED(GetPrivateSetting(context, "Graphic", graphic->Sides, sizeof(graphic->Sides)));
}

void WriteGraphic(SheetContext* context, const GraphicSetting& graphic) {
  SetPrivateSetting(context, "Graphic", graphic.Sides, sizeof(graphic.Sides));
}

// The result points into the caller's `graphic`, so a change through it takes effect only after
// WriteGraphic. It is null when PageSideBlock gives a negative index, and callers must check.
SideSettings* PageBlock(HWND page, GraphicSetting* graphic) {
  const int index = PageSideBlock(GraphicsPageContext(page), GraphicsPageNumber(page));
  return index < 0 ? nullptr : GraphicBlock(graphic->Sides, index);
}

INT_PTR CALLBACK GraphicsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitGraphicsPage(page, reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
      return 0;
    case WM_SHOWWINDOW:
      DisableGraphicsForNoPermission(page);
      return 0;
    case WM_DRAWITEM:
      DrawGraphicsSample(page, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 0;
    case WM_NOTIFY:
      return GraphicsPageNotify(page, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      if (GraphicsPageContext(page)) GraphicsPageCommand(page, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_HSCROLL:
      if (GraphicsPageContext(page)) GraphicsPageScroll(page, reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_DESTROY:
      // Runs for each destroyed page, even one whose initialization stopped before
      // BindFormatLibrary, so it has to cope with nothing being bound.
      FreeFormatLibrary();
      return 0;
    default:
      return 0;
  }
}
