// The "Card && Ribbon" page's parts: its controls, the settings it reads and writes, the
// filling of its groups, its commands and its card sample.
#pragma once

#include <windows.h>

#include "card_ribbon_page_ids.h"
#include "sheets.h"
#include "ui_resource_ids.h"

namespace card_page {

// Controls of the page's template.
enum : int {
  kOrientationGroup = IDC_CARD_ORIENTATION_GROUP,
  kPrintSideGroup = IDC_CARD_PRINT_SIDE_GROUP,
  kRotationGroup = IDC_CARD_ROTATION_GROUP,
  kVersionButton = IDC_CARD_VERSION_BUTTON,
  kUnitButton = IDC_CARD_UNIT_BUTTON,
  kResetButton = IDC_CARD_RESET_BUTTON,
  kPortrait = IDC_CARD_PORTRAIT,
  kLandscape = IDC_CARD_LANDSCAPE,
  kSimplex = IDC_CARD_SIMPLEX,
  kDuplex = IDC_CARD_DUPLEX,
  kFrontRotate = IDC_CARD_FRONT_ROTATE,
  kBackRotate = IDC_CARD_BACK_ROTATE,
  kBanner = IDC_PAGE_BANNER,
  kLockOrientation = IDC_CARD_LOCK_ORIENTATION,
  kLockPrintSide = IDC_CARD_LOCK_PRINT_SIDE,
  kCopiesEdit = IDC_CARD_COPIES,
  kCopiesUpDown = IDC_CARD_COPIES_UPDOWN,
  kCardList = IDC_CARD_LIST,
  kThicknessList = IDC_CARD_THICKNESS_LIST,
  kRibbonList = IDC_CARD_RIBBON_LIST,
  kColorOrderList = IDC_CARD_COLOR_ORDER_LIST,
  kCopiesLabel = IDC_CARD_COPIES_LABEL,
  kCardNameLabel = IDC_CARD_NAME_LABEL,
  kThicknessLabel = IDC_CARD_THICKNESS_LABEL,
  kRibbonLabel = IDC_CARD_RIBBON_LABEL,
  kRibbonGroup = IDC_CARD_RIBBON_GROUP,
  kSample = IDC_CARD_SAMPLE,
  kBackImageFront = IDC_CARD_BACK_IMAGE_FRONT,
  kPrintBack = IDC_CARD_PRINT_BACK,
  kSplitPanels = IDC_CARD_SPLIT_PANELS,
  kSampleGroup = IDC_CARD_SAMPLE_GROUP,
  kDetectRibbon = IDC_CARD_DETECT_RIBBON,
  kWidthLabel = IDC_CARD_WIDTH_LABEL,
  kWidthEdit = IDC_CARD_WIDTH,
  kHeightLabel = IDC_CARD_HEIGHT_LABEL,
  kHeightEdit = IDC_CARD_HEIGHT,
  kLayerButton = IDC_CARD_LAYER_BUTTON,
  kCreateCard = IDC_CARD_CREATE,
  kDeleteCard = IDC_CARD_DELETE,
  kEditCard = IDC_CARD_EDIT,
  kCardGroup = IDC_CARD_GROUP,
  kColorOrderLabel = IDC_CARD_COLOR_ORDER_LABEL,
};

// Timers that report the ribbon query: no printer, query failed, ribbon taken over.
enum : UINT_PTR { kTimerNoPrinter = 1, kTimerSyncFailed = 2, kTimerSynced = 3 };

inline constexpr SHORT kMaxCopies = 250;

// The print side's settings: a duplex value; the back side and sides-exchanged bits of UseBack.
inline bool IsDuplex(SHORT duplex) {
  return duplex == DMDUP_VERTICAL || duplex == DMDUP_HORIZONTAL;
}
inline bool BackBit(SHORT useBack) {
  return useBack == 1 || useBack == 3;
}
inline bool SwapBit(SHORT useBack) {
  return useBack == 2 || useBack == 3;
}

}  // namespace card_page

SheetContext* CardPageContext(HWND page);
// Sends PSM_CHANGED to the sheet.
void MarkCardPageChanged(HWND page);
// Sends the page its own PSN_APPLY, so the sheet is applied at once.
void ApplyCardPage(HWND page);

// Named settings of SHORT size and the 1-byte RibbonMode; false when they cannot be read.
bool ReadShortSetting(SheetContext* context, const char* name, SHORT* value);
void WriteShortSetting(SheetContext* context, const char* name, SHORT value);
bool ReadRibbonMode(SheetContext* context, BYTE* value);
// A public field (SHORT); fallback when it cannot be read.
SHORT ReadPublicShort(SheetContext* context, DWORD field, SHORT fallback);
void WritePublicShort(SheetContext* context, DWORD field, SHORT value);

// The page's groups filled from the context.
void SetCardPageTexts(HWND page);
void FillCardList(HWND page, SheetContext* context);
void ShowCardSize(HWND page, SheetContext* context, LONG width, LONG length);
void InitCardThickness(HWND page, SheetContext* context);
void InitRibbonGroup(HWND page, SheetContext* context);
void InitCopies(HWND page, SheetContext* context);
void InitPrintSide(HWND page, SheetContext* context);
void InitOrientation(HWND page, SheetContext* context);
void InitRotation(HWND page, SheetContext* context);
// The page's settings back at their defaults: 1 when any of them changed.
int ResetCardPage(HWND page, SheetContext* context);
void RefreshCardPage(HWND page, SheetContext* context);
// Disables what a user without permission may not change.
void DisableForNoPermission(HWND page, SheetContext* context);

// The item of the ribbon list whose text begins with the ribbon's name (0 when none), and
// the ribbon an item names exactly (0 when none; index -1 reads item 0).
int FindRibbonItem(HWND page, int ribbon);
int RibbonTypeFromItem(HWND page, int index);

void CardPageCommand(HWND page, int controlId, int notification);
LRESULT CardPageNotify(HWND page, const NMHDR* header);

// The sample bitmap's resource id for the print side (dmDuplex), UseBack, Rotate and
// dmOrientation; 0 when nothing is drawn.
int CardSampleBitmapId(SHORT duplex, SHORT useBack, SHORT rotate, SHORT orientation);
void DrawCardSample(HWND page, const DRAWITEMSTRUCT* item);
// Draws bitmap stretched into rect, leaving out every pure-red (0x0000FF) pixel. Always 1.
int DrawTransparentBitmap(HDC dc, HBITMAP bitmap, const RECT* rect);

// The page's modal dialogs (null when the dialog is not part of this build).
INT_PTR OpenCardPageDialog(HWND page, int templateId, DLGPROC procedure, LPARAM parameter);
