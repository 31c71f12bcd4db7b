/*
 * Builds a one-page modal property sheet from a dialog template and fills its labels and numbers
 * once, when the page is created. ShowSystemInformation passes the PageParam in the page's lParam;
 * SystemInfoPageProc keeps it in DWLP_USER, and FillSystemInfo reads it back from there to reach
 * the settings. The sheet only displays values: its code stores nothing back.
 */
#include "system_info.h"

#include "card_size.h"
#include "sheets.h"
#include "system_info_ids.h"
#include "ui_module.h"

#include <prsht.h>

#include <initializer_list>

namespace {

constexpr UINT kResolutionShown = 600;  // the printer's resolution, whatever the setting

void FillSystemInfo(HWND page) {
  static const struct {
    int id;
    const WCHAR* text;
  } kLabels[] = {
      {IDC_SYSTEM_RESOLUTION_LABEL, TEXT("Printer Resolution(DPI):")},
      {IDC_SYSTEM_MAX_GROUP, TEXT("Max Printable Area(dot)")},
      {IDC_SYSTEM_MAX_HORIZONTAL_LABEL, TEXT("Horizontal Direction")},
      {IDC_SYSTEM_MAX_VERTICAL_LABEL, TEXT("Vertical Direction")},
      {IDC_SYSTEM_MAX_GRAPHICS_LABEL, TEXT("Graphics")},
      {IDC_SYSTEM_MAX_TEXT_LABEL, TEXT("Text")},
      {IDC_SYSTEM_MIN_GROUP, TEXT("Min Printable Area(dot)")},
      {IDC_SYSTEM_MIN_HORIZONTAL_LABEL, TEXT("Horizontal Direction")},
      {IDC_SYSTEM_MIN_VERTICAL_LABEL, TEXT("Vertical Direction")},
      {IDC_SYSTEM_MIN_GRAPHICS_LABEL, TEXT("Graphics")},
      {IDC_SYSTEM_MIN_TEXT_LABEL, TEXT("Text")},
  };
  for (const auto& t : kLabels) SetDlgItemTextW(page, t.id, t.text);
  SetDlgItemInt(page, IDC_SYSTEM_RESOLUTION, kResolutionShown, FALSE);

  // Starts zeroed, so the maximum fields show 0 when the page has no PageParam, context or private
  // settings.
  CardRect card = {};
  const auto* param = reinterpret_cast<const PageParam*>(GetWindowLongPtrW(page, DWLP_USER));
  if (param && param->Context && param->Context->PrivateDm)
    GetCardSizeInDots(param->Context->PrivateDm, param->Context->PrivateDm->PaperSize, kCardLandscape,
                      &card);
  // Graphics and text share the same maximum, the landscape card size for the current PaperSize;
  // the minimum fields below are a fixed 0.
  for (int id : {IDC_SYSTEM_MAX_GRAPHICS_WIDTH, IDC_SYSTEM_MAX_TEXT_WIDTH})
    SetDlgItemInt(page, id, static_cast<UINT>(card.Width), FALSE);
  for (int id : {IDC_SYSTEM_MAX_GRAPHICS_HEIGHT, IDC_SYSTEM_MAX_TEXT_HEIGHT})
    SetDlgItemInt(page, id, static_cast<UINT>(card.Height), FALSE);
  for (int id : {IDC_SYSTEM_MIN_GRAPHICS_WIDTH, IDC_SYSTEM_MIN_GRAPHICS_HEIGHT,
                 IDC_SYSTEM_MIN_TEXT_WIDTH, IDC_SYSTEM_MIN_TEXT_HEIGHT})
    SetDlgItemInt(page, id, 0, FALSE);
}

}  // namespace

int ShowSystemInformation(PageParam* param, HWND parent) {
  // Looks for the template first, so a library without it gives 0 before any sheet is built.
  if (!FindResourceW(ResourceLibrary, MAKEINTRESOURCEW(kSystemInfoTemplate), RT_DIALOG))
    return 0;
  PROPSHEETPAGEW sheetPage = {};
  sheetPage.dwSize = sizeof sheetPage;
  sheetPage.dwFlags = PSP_USETITLE;
  sheetPage.hInstance = ResourceLibrary;
  sheetPage.pszTemplate = MAKEINTRESOURCEW(kSystemInfoTemplate);
  sheetPage.pszTitle = TEXT("System Information");
  sheetPage.pfnDlgProc = SystemInfoPageProc;
  // The pointer is handed on, not copied, so `param` has to stay valid while the sheet is open.
  sheetPage.lParam = reinterpret_cast<LPARAM>(param);

  RunModalSheet(&sheetPage, 1, TEXT("Priner Information"), parent);
  return 1;
}

INT_PTR CALLBACK SystemInfoPageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  // A property page gets a pointer to its PROPSHEETPAGEW in WM_INITDIALOG, not the lParam itself,
  // so the PageParam is one step further in.
  const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  // Stored before the fill, which takes its settings from DWLP_USER.
  SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
  FillSystemInfo(page);
  return 0;
}
