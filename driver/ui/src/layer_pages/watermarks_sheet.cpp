// The "Watermarks Setting" sheet: one layer page for each special panel the ribbon carries,
// and the H layer page alone for the "Card && Ribbon" page's hidden button.
#include <windows.h>
#include <prsht.h>

#include <vector>

#include "card_ribbon_page.h"
#include "graphics_dialogs.h"
#include "layer_page.h"
#include "ribbon_table.h"
#include "sheets.h"
#include "ui_module.h"

namespace {

// Builds property sheets of layer pages from the table kLayerPages and runs them.
// ShowWatermarksSheet takes the entries whose panel bit is in the ribbon's mask, in table order;
// ShowHLayerSheet takes the first entry whatever the ribbon is. The pages of a sheet share one
// PageParam through lParam, so it must stay alive until the sheet has closed. Both return 0 when
// the dialog template is not in the resource library.
bool HasLayerTemplate() {
  return ResourceLibrary &&
         FindResourceW(ResourceLibrary, MAKEINTRESOURCEW(kLayerPageTemplate), RT_DIALOG);
}

PROPSHEETPAGEW SheetPage(const PageEntry& entry, PageParam* param) {
  PROPSHEETPAGEW page = {};
  page.dwSize = PROPSHEETPAGEW_V4_SIZE;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = ResourceLibrary;
  page.pszTemplate = MAKEINTRESOURCEW(entry.TemplateId);
  page.pszTitle = entry.Title;
  page.pfnDlgProc = entry.Procedure;
  page.lParam = reinterpret_cast<LPARAM>(param);
  return page;
}

}  // namespace

// ShowHLayerSheet takes entry 0 as the H page, so that row must stay first.
const LayerPageEntry kLayerPages[kLayerPageKinds] = {
    {{kLayerPageTemplate, 143, TEXT("H layer setting"), HLayerPageProc}, ribbon::kPanelH},
    {{kLayerPageTemplate, 144, TEXT("I layer setting"), ILayerPageProc}, ribbon::kPanelI},
    {{kLayerPageTemplate, 145, TEXT("S layer setting"), SLayerPageProc}, ribbon::kPanelS},
    {{kLayerPageTemplate, 146, TEXT("F layer setting"), FLayerPageProc}, ribbon::kPanelF},
};

DWORD RibbonPanelBits(int ribbon) {
  return ribbon::RowOf(ribbon).panels;
}

int ShowWatermarksSheet(PageParam* param, HWND parent) {
  if (!param || !param->Context || !param->Context->PrivateDm) return 0;
  const DWORD mask = RibbonPanelBits(param->Context->PrivateDm->Ribbon);
  std::vector<PROPSHEETPAGEW> pages;
  for (const LayerPageEntry& entry : kLayerPages) {
    if (!(mask & entry.PanelBit)) continue;
    if (!HasLayerTemplate()) return 0;
    pages.push_back(SheetPage(entry.Page, param));
  }
  // A ribbon without a special panel has nothing to show.
  if (pages.empty()) return 0;
  RunModalSheet(pages.data(), static_cast<UINT>(pages.size()), TEXT("Watermarks Setting"), parent);
  return 1;
}

int ShowHLayerSheet(PageParam* param, HWND parent) {
  if (!HasLayerTemplate()) return 0;
  std::vector<PROPSHEETPAGEW> pages = {SheetPage(kLayerPages[0].Page, param)};
  RunModalSheet(pages.data(), static_cast<UINT>(pages.size()), TEXT("H layer setting"), parent);
  return 1;
}

void OpenHLayerSetting(HWND cardPage, SheetContext* context) {
  PageParam param = {0, context};
  // The result says that the sheet was shown, not how it was closed, so a cancelled sheet marks
  // the card page too.
  if (ShowHLayerSheet(&param, cardPage)) MarkCardPageChanged(cardPage);
  SetFocus(GetDlgItem(cardPage, card_page::kLayerButton));
}
