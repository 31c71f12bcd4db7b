// The "Card && Ribbon" page's parts: its controls, the settings it reads and writes, the
// filling of its groups, its commands and its card sample.
#pragma once

#include <windows.h>

#include "sheets.h"

namespace card_page {

// Controls of the page's template.
enum : int {
  kOrientationGroup = 101,
  kPrintSideGroup = 102,
  kRotationGroup = 103,
  kVersionButton = 104,
  kUnitButton = 105,
  kResetButton = 106,
  kPortrait = 107,
  kLandscape = 108,
  kSimplex = 109,
  kDuplex = 110,
  kFrontRotate = 111,
  kBackRotate = 112,
  kBanner = 113,
  kLockOrientation = 114,
  kLockPrintSide = 115,
  kCopiesEdit = 1010,
  kCopiesUpDown = 1011,
  kCardList = 1041,
  kThicknessList = 1042,
  kRibbonList = 1043,
  kColorOrderList = 1044,
  kCopiesLabel = 1165,
  kCardNameLabel = 1166,
  kThicknessLabel = 1167,
  kRibbonLabel = 1168,
  kRibbonGroup = 1318,
  kSample = 1411,
  kBackImageFront = 1457,
  kPrintBack = 1458,
  kSplitPanels = 1459,
  kSampleGroup = 1461,
  kDetectRibbon = 1462,
  kWidthLabel = 1490,
  kWidthEdit = 1491,
  kHeightLabel = 1493,
  kHeightEdit = 1494,
  kLayerButton = 1502,
  kCreateCard = 1504,
  kDeleteCard = 1505,
  kEditCard = 1506,
  kCardGroup = 1508,
  kColorOrderLabel = 1526,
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
