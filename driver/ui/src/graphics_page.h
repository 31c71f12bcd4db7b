// The "Graphics" and "Graphics(Back)" pages' parts: their controls, the side block they edit,
// the loading and enabling of their controls, their commands and trackbars, and their samples.
#pragma once

#include <windows.h>

#include "page_side.h"
#include "sheets.h"

namespace graphics_page {

// Controls of the pages' templates (both alike).
enum : int {
  kUnitButton = 105,
  kResetButton = 106,
  kBrightnessValue = 1057,
  kBrightnessBar = 1061,
  kBlackOn = 1066,
  kBlackOff = 1067,
  kWatermarkOn = 1068,
  kWatermarkOff = 1069,
  kContrastBar = 1271,
  kContrastValue = 1272,
  kBrightnessMin = 1291,
  kBrightnessMax = 1292,
  kContrastMin = 1293,
  kContrastMax = 1294,
  kColorGroup = 1303,
  kBlackGroup = 1304,
  kWatermarkGroup = 1305,
  kProtectedGroup = 1306,
  kBrightnessLabel = 1308,
  kContrastLabel = 1309,
  kColorStyleLabel = 1310,
  kAfterLabel = 1311,
  kChromaLabel = 1312,
  kChromaMin = 1313,
  kChromaBar = 1314,
  kChromaValue = 1315,
  kChromaMax = 1316,
  kSharpnessLabel = 1317,
  kSharpnessBar = 1318,
  kSharpnessValue = 1319,
  kSharpnessMin = 1320,
  kSharpnessMax = 1321,
  kBeforeLabel = 1358,
  kBeforeSample = 1410,
  kAfterSample = 1411,
  kBlackButton = 1414,
  kWatermarkButton = 1415,
  kProtectedButton = 1416,
  kColorStyleList = 1463,
  kTransferList = 1521,
  kResolutionList = 1522,
  kTransferLabel = 1523,
  kResolutionButton = 1524,
  kResolutionLabel = 1525,
};

// Templates of the dialogs the pages open.
inline constexpr int kBlackDetailTemplate = 1132;
inline constexpr int kProtectedAreaTemplate = 1184;
inline constexpr int kResolutionTemplate = 1183;

// Index of the "User Defined" colour style, whose values the trackbars edit.
inline constexpr int kUserDefinedStyle = 2;

// Sample size in pixels.
inline constexpr int kSampleWidth = 190;
inline constexpr int kSampleHeight = 160;

}  // namespace graphics_page

// The sheet's context and the page's number (kGraphicsFrontPage or kGraphicsBackPage).
SheetContext* GraphicsPageContext(HWND page);
DWORD GraphicsPageNumber(HWND page);
void MarkGraphicsPageChanged(HWND page);

// The whole "Graphic" setting (FrontSide, BackSide), read and written by name. Reading fails
// (false) when the setting cannot be read; nothing may then be stored.
struct GraphicSetting {
  SideSettings Sides[2];
};
bool ReadGraphic(SheetContext* context, GraphicSetting* graphic);
void WriteGraphic(SheetContext* context, const GraphicSetting& graphic);
// The block page `page` edits in `graphic`, by PageSideBlock.
SideSettings* PageBlock(HWND page, GraphicSetting* graphic);

void SetGraphicsPageTexts(HWND page);
void SetUpGraphicsControls(HWND page);
// Shows the page's block in its controls and applies the enabling rules.
void LoadGraphicsPage(HWND page);
void EnableGraphicsControls(HWND page, const SideSettings& block);
void DisableGraphicsForNoPermission(HWND page);

void GraphicsPageCommand(HWND page, int id, int notification);
void GraphicsPageScroll(HWND page, HWND trackbar);

// Restores the page's block to its defaults and runs the ribbon rules again. 1.
int ResetPageSide(HWND page, SheetContext* context);

// The format library's UnsharpMaskImg, bound once for the preview.
void BindFormatLibrary();
void FreeFormatLibrary();

// Writes a DIB section as a BMP file: 1, or 0 when the file cannot be created or written.
int WriteBitmapFile(const WCHAR* path, HBITMAP bitmap);
// Writes the two sample files into the temporary folder; failures are ignored.
void WriteSampleFiles();
// 1 colour or 2 grey sample for the page's block.
int GraphicsSampleKind(HWND page, const SideSettings& block);
// Sizes and places the two sample frames.
void PlaceSampleFrames(HWND page);
void DrawGraphicsSample(HWND page, const DRAWITEMSTRUCT* item);

// The page's modal dialogs; -1 when one cannot be created.
INT_PTR OpenGraphicsDialog(HWND page, int templateId, DLGPROC procedure, PageParam* param);
