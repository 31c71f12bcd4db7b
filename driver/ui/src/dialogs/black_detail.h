// The black detail dialog's working state: one side's black settings with its areas in dots
// at the card's resolution, kept per thread while the dialog is open and edited by the
// halftone dialog too.
#pragma once

#include <windows.h>

#include "private_devmode.h"
#include "sheets.h"
#include "ui_resource_ids.h"

inline constexpr int kBlackDetailDialogTemplate = IDD_BLACK_DETAIL;
inline constexpr int kHalftoneDialogTemplate = IDD_HALFTONE;

struct BlackDetailState {
  SHORT BlackMethodKOnlyAlt;
  SHORT BlackMethodCmyK;
  SHORT BlackMethodKOnly;
  SHORT NoBlackAreaOn[3];
  Rect16 NoBlackAreas[3];  // x and width times k
  Rect16 BlackArea;        // x and width times k
  SHORT BlackObjectText;
  SHORT BlackObjectFigure;
  SHORT BlackObjectColorImage;
  SHORT BlackObjectMonoImage;
  SHORT HalftoneMode;  // 0 default, 1 error diffusion, 2 threshold, 3 ordered dither
  SHORT Monochrome;
  SHORT Levels[3];  // BlackLevelB, BlackLevelG, BlackLevelR
  SHORT Unit;       // load only: 0 inch, 1 mm, 2 pixels
  INT32 CardWidth;  // load only: the card in dots for the public orientation
  INT32 CardHeight;
  DWORD ColorSide;  // load only: ColorAllowed
  INT32 HalftoneParameter;
};

// The scale between the side block's horizontal values and the state's: Resolution / 600,
// at least 1.
int BlackDetailScale(const PrivateDevmode& dm);

// Fills `state` from the block the context's active Graphics page edits (left as it is for
// another page). E_FAIL without a PrivateDevmode, S_OK otherwise.
HRESULT LoadBlackDetailState(SheetContext* context, BlackDetailState* state);

// Writes the calling thread's state back into that block of "Graphic" and stores the setting:
// 0, or E_FAIL when the thread has no state, the dialog no context, "Graphic" cannot be read
// or no Graphics page is active (nothing stored then).
HRESULT SaveBlackDetailState(HWND dialog);

// The calling thread's entry of the process-wide state map, made (zeroed) when `create`; null
// when there is none. The entry stays where it is until EraseBlackDetailState on that thread.
BlackDetailState* ThreadBlackDetailState(bool create);
void EraseBlackDetailState();
