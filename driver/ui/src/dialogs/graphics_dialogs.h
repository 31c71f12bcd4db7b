// What the "Graphics" pages open and draw: the sample preview, the black detail and halftone
// dialogs, the Watermarks Setting sheet, the protected area and resolution dialogs.
#pragma once

#include <windows.h>

struct PageParam;

// A side's colour adjustments as the preview applies them: -100..100 for the first three,
// sharpness in tenths from 0.
struct SampleAdjust {
  LONG Brightness;
  LONG Contrast;
  LONG Saturation;
  LONG Sharpness;
};

// Sample kinds of the preview.
constexpr int kSampleColour = 1;
constexpr int kSampleGrey = 2;

// Paints the sample photograph of `kind` after `adjust` into `dc` over the picture control of
// `drawItem`. Always 1.
int PaintSamplePreview(HWND page, HDC dc, const SampleAdjust& adjust, int kind,
                       const DRAWITEMSTRUCT* drawItem);

// Template IDD_BLACK_DETAIL, parameter a PageParam*: IDOK after a successful OK, 0 on Cancel.
INT_PTR CALLBACK BlackDetailDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Template IDD_HALFTONE, parameter the black detail dialog's state: TRUE on OK, FALSE on Cancel.
INT_PTR CALLBACK HalftoneDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the "Watermarks Setting" sheet modally: 1 when it was shown, 0 when a template is
// missing. The PageParam's Flags then say whether the last applied page changed something.
int ShowWatermarksSheet(PageParam* param, HWND parent);

// Template IDD_PROTECTED_AREA_DIALOG, parameter a PageParam*.
INT_PTR CALLBACK ProtectedAreaDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                         LPARAM lParam);
// Template IDD_RESOLUTION_DIALOG, parameter a PageParam*.
INT_PTR CALLBACK ResolutionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
