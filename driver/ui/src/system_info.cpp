/*
 * Shows a property sheet with one page of printer facts. The caller's PageParam travels as the
 * page's lParam into DWLP_USER, from where the fill routine reads the context to work out the card
 * size. The page is filled once, at WM_INITDIALOG, and handles no other message.
 */
#include "system_info.h"

#include "card_size.h"
#include "sheets.h"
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
      {1473, TEXT("Printer Resolution(DPI):")},
      {1095, TEXT("Max Printable Area(dot)")},
      {1479, TEXT("Horizontal Direction")},
      {1001, TEXT("Vertical Direction")},
      {1480, TEXT("Graphics")},
      {1481, TEXT("Text")},
      {1103, TEXT("Min Printable Area(dot)")},
      {1483, TEXT("Horizontal Direction")},
      {1484, TEXT("Vertical Direction")},
      {1485, TEXT("Graphics")},
      {1486, TEXT("Text")},
  };
  for (const auto& t : kLabels) SetDlgItemTextW(page, t.id, t.text);
  SetDlgItemInt(page, 1071, kResolutionShown, FALSE);

  // Starts at zero, so without a context or private settings the page shows 0 for the sizes.
  CardRect card = {};
  const auto* param = reinterpret_cast<const PageParam*>(GetWindowLongPtrW(page, DWLP_USER));
  if (param && param->Context && param->Context->PrivateDm)
    GetCardSizeInDots(param->Context->PrivateDm, param->Context->PrivateDm->PaperSize, kCardLandscape,
                      &card);
  // Width and height each go into two fields; the four fields after them are always 0.
  for (int id : {1097, 1099}) SetDlgItemInt(page, id, static_cast<UINT>(card.Width), FALSE);
  for (int id : {1098, 1100}) SetDlgItemInt(page, id, static_cast<UINT>(card.Height), FALSE);
  for (int id : {1104, 1105, 1106, 1107}) SetDlgItemInt(page, id, 0, FALSE);
}

}  // namespace

int ShowSystemInformation(PageParam* param, HWND parent) {
  // Without the template no sheet is opened and the result is 0.
  if (!FindResourceW(ResourceLibrary, MAKEINTRESOURCEW(kSystemInfoTemplate), RT_DIALOG))
    return 0;
  PROPSHEETPAGEW sheetPage = {};
  sheetPage.dwSize = sizeof sheetPage;
  sheetPage.dwFlags = PSP_USETITLE;
  sheetPage.hInstance = ResourceLibrary;
  sheetPage.pszTemplate = MAKEINTRESOURCEW(kSystemInfoTemplate);
  sheetPage.pszTitle = TEXT("System Information");
  sheetPage.pfnDlgProc = SystemInfoPageProc;
  sheetPage.lParam = reinterpret_cast<LPARAM>(param);

  RunModalSheet(&sheetPage, 1, TEXT("Priner Information"), parent);
  return 1;
}

INT_PTR CALLBACK SystemInfoPageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  // Must come before FillSystemInfo, which reads this slot. At WM_INITDIALOG a property page's
  // lParam points to its PROPSHEETPAGE, not to the caller's value.
  SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
  FillSystemInfo(page);
  return 0;
}
