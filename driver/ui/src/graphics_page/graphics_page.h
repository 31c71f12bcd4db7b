// The "Graphics" and "Graphics(Back)" pages' parts: their controls, the side block they edit,
// the loading and enabling of their controls, their commands and trackbars, and their samples.
#pragma once

#include <windows.h>

#include "graphics_page_ids.h"
#include "page_side.h"
#include "sheets.h"
#include "ui_resource_ids.h"

namespace graphics_page {

// Controls of the pages' templates (both alike).
enum : int {
  kUnitButton = IDC_GRAPHICS_UNIT_BUTTON,
  kResetButton = IDC_GRAPHICS_RESET_BUTTON,
  kBrightnessValue = IDC_GRAPHICS_BRIGHTNESS_VALUE,
  kBrightnessBar = IDC_GRAPHICS_BRIGHTNESS_BAR,
  kBlackOn = IDC_GRAPHICS_BLACK_ON,
  kBlackOff = IDC_GRAPHICS_BLACK_OFF,
  kWatermarkOn = IDC_GRAPHICS_WATERMARK_ON,
  kWatermarkOff = IDC_GRAPHICS_WATERMARK_OFF,
  kContrastBar = IDC_GRAPHICS_CONTRAST_BAR,
  kContrastValue = IDC_GRAPHICS_CONTRAST_VALUE,
  kBrightnessMin = IDC_GRAPHICS_BRIGHTNESS_MIN,
  kBrightnessMax = IDC_GRAPHICS_BRIGHTNESS_MAX,
  kContrastMin = IDC_GRAPHICS_CONTRAST_MIN,
  kContrastMax = IDC_GRAPHICS_CONTRAST_MAX,
  kColorGroup = IDC_GRAPHICS_COLOR_GROUP,
  kBlackGroup = IDC_GRAPHICS_BLACK_GROUP,
  kWatermarkGroup = IDC_GRAPHICS_WATERMARK_GROUP,
  kProtectedGroup = IDC_GRAPHICS_PROTECTED_GROUP,
  kBrightnessLabel = IDC_GRAPHICS_BRIGHTNESS_LABEL,
  kContrastLabel = IDC_GRAPHICS_CONTRAST_LABEL,
  kColorStyleLabel = IDC_GRAPHICS_COLOR_STYLE_LABEL,
  kAfterLabel = IDC_GRAPHICS_AFTER_LABEL,
  kChromaLabel = IDC_GRAPHICS_CHROMA_LABEL,
  kChromaMin = IDC_GRAPHICS_CHROMA_MIN,
  kChromaBar = IDC_GRAPHICS_CHROMA_BAR,
  kChromaValue = IDC_GRAPHICS_CHROMA_VALUE,
  kChromaMax = IDC_GRAPHICS_CHROMA_MAX,
  kSharpnessLabel = IDC_GRAPHICS_SHARPNESS_LABEL,
  kSharpnessBar = IDC_GRAPHICS_SHARPNESS_BAR,
  kSharpnessValue = IDC_GRAPHICS_SHARPNESS_VALUE,
  kSharpnessMin = IDC_GRAPHICS_SHARPNESS_MIN,
  kSharpnessMax = IDC_GRAPHICS_SHARPNESS_MAX,
  kBeforeLabel = IDC_GRAPHICS_BEFORE_LABEL,
  kBeforeSample = IDC_GRAPHICS_BEFORE_SAMPLE,
  kAfterSample = IDC_GRAPHICS_AFTER_SAMPLE,
  kBlackButton = IDC_GRAPHICS_BLACK_BUTTON,
  kWatermarkButton = IDC_GRAPHICS_WATERMARK_BUTTON,
  kProtectedButton = IDC_GRAPHICS_PROTECTED_BUTTON,
  kColorStyleList = IDC_GRAPHICS_COLOR_STYLE_LIST,
  kTransferList = IDC_GRAPHICS_TRANSFER_LIST,
  kResolutionList = IDC_GRAPHICS_RESOLUTION_LIST,
  kTransferLabel = IDC_GRAPHICS_TRANSFER_LABEL,
  kResolutionButton = IDC_GRAPHICS_RESOLUTION_BUTTON,
  kResolutionLabel = IDC_GRAPHICS_RESOLUTION_LABEL,
};

// Templates of the dialogs the pages open.
inline constexpr int kBlackDetailTemplate = IDD_BLACK_DETAIL;
inline constexpr int kProtectedAreaTemplate = IDD_PROTECTED_AREA_DIALOG;
inline constexpr int kResolutionTemplate = IDD_RESOLUTION_DIALOG;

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
