// The layer pages of the "Watermarks Setting" sheet: one page kind per special panel (H, I, S,
// F) on template IDD_LAYER_PAGE, each editing one LayerSettings record of the side the Graphics
// page edits, in a working copy of the settings per thread until the sheet's OK.
#pragma once

#include <windows.h>

#include "layer_page_ids.h"
#include "private_devmode.h"
#include "sheets.h"
#include "ui_resource_ids.h"

inline constexpr int kLayerPageTemplate = IDD_LAYER_PAGE;

// Controls of template IDD_LAYER_PAGE (layer_page_ids.h).
namespace layer_page {
enum : int {
  kValueEdit = IDC_LAYER_VALUE,
  kValueLabel = IDC_LAYER_VALUE_LABEL,
  kCoverageLabel = IDC_LAYER_COVERAGE_LABEL,
  kValueRange = IDC_LAYER_VALUE_RANGE,
  kColorLabel = IDC_LAYER_COLOR_LABEL,
  kPathLabel = IDC_LAYER_PATH_LABEL,
  kHalftoneLabel = IDC_LAYER_HALFTONE_LABEL,
  kCoverageList = IDC_LAYER_COVERAGE_LIST,
  kColorList = IDC_LAYER_COLOR_LIST,
  kHalftoneList = IDC_LAYER_HALFTONE_LIST,
  kPathEdit = IDC_LAYER_PATH,
  kBrowseButton = IDC_LAYER_BROWSE,
  kOutputGroup = IDC_LAYER_OUTPUT_GROUP,
  kOkButton = IDC_LAYER_OK,
  kCancelButton = IDC_LAYER_CANCEL,
  kHiddenButton = IDC_LAYER_HIDDEN_BUTTON,
  kClearButton = IDC_LAYER_CLEAR,
  kPreview = IDC_LAYER_PREVIEW,
};
}  // namespace layer_page

enum class LayerPageKind : int { H = 0, I = 1, S = 2, F = 3 };
inline constexpr int kLayerPageKinds = 4;

// CoverageMode values.
inline constexpr SHORT kCoverageNone = 0;
inline constexpr SHORT kCoverageFull = 1;
inline constexpr SHORT kCoverageBitmap = 2;
inline constexpr SHORT kCoverageProtectArea = 3;
inline constexpr SHORT kCoverageCex = 4;

// One entry of the sheet's page table: the page and the panel bit of RibbonPanelBits that
// makes the sheet hold it.
struct LayerPageEntry {
  PageEntry Page;
  ULONG_PTR PanelBit;
};
extern const LayerPageEntry kLayerPages[kLayerPageKinds];

// The panels a ribbon code carries (ribbon::PanelBit); 0 outside the ribbon table.
DWORD RibbonPanelBits(int ribbon);

// The layer record a page kind edits in `side` for `ribbon`: layer 0 for the H page, the
// ribbon's special layer for the others (under a ribbon with two, YMCKSI, the page's own
// layer); null when the ribbon has none for the page.
LayerSettings* LayerOfPage(LayerPageKind kind, SideSettings& side, int ribbon);

// Page procedures, one per kind; lParam of WM_INITDIALOG the PROPSHEETPAGEW whose lParam is
// the caller's PageParam.
INT_PTR CALLBACK HLayerPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ILayerPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SLayerPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FLayerPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The routines behind the procedures.
void LayerPageSetTexts(HWND page, LayerPageKind kind);
void LayerPageInit(HWND page, LayerPageKind kind);
void LayerPageCommand(HWND page, LayerPageKind kind, int controlId, int notification);
// The page's answer to PSN_APPLY and PSN_SETACTIVE (PSNRET_ values); 0 for other codes.
LRESULT LayerPageNotify(HWND page, LayerPageKind kind, const NMHDR* header);
void LayerPageDrawPreview(HWND page, LayerPageKind kind, const DRAWITEMSTRUCT* item);

// ---- Shared by the page's parts ----

// The page's PageParam (its window's DWLP_USER).
PageParam* LayerPageParam(HWND page);

// The calling thread's working copy of the page kind's settings, made from the sheet's
// PrivateDm when there is none (fresh: made again in any case); null without a PrivateDm.
PrivateDevmode* LayerWorkingCopy(LayerPageKind kind, const SheetContext* context, bool fresh);
// Drops the calling thread's working copy of the kind.
void DropLayerWorkingCopy(LayerPageKind kind);

// The layer record the page edits in `dm` (the working copy or the sheet's PrivateDm): the side
// of the Graphics page that opened the sheet, the record of LayerOfPage; null when none.
LayerSettings* EditedLayer(LayerPageKind kind, const SheetContext* context, PrivateDevmode* dm);

// A message box over the page with the device name as caption.
void LayerPageMessage(HWND page, const WCHAR* text);
inline constexpr const WCHAR* kLayerBitmapFormatText = TEXT(
    "The format of bitmap selected is not support. Select a monochrome bitmap and the "
    "size is 2112 x 1324 pixel.");

// Enables the path label, edit and browse button for the coverage mode.
void EnableLayerPathControls(HWND page, LayerPageKind kind, SHORT mode);
void RepaintLayerPreview(HWND page);

// ---- The sheets ----

// The H page alone in a one-page sheet captioned "H layer setting", the PageParam as the
// page's parameter: 1 when it was shown, 0 when the template is missing.
int ShowHLayerSheet(PageParam* param, HWND parent);
// The "Card && Ribbon" page's hidden layer button: the H layer sheet with PageParam {0,
// context}; the page is marked changed when the sheet was shown, the focus goes back to the
// button.
void OpenHLayerSetting(HWND cardPage, SheetContext* context);
