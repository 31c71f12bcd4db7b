// The black detail dialog's controls and the pieces its procedure is made of.
#pragma once

#include <windows.h>

#include "black_detail.h"
#include "black_detail_ids.h"

namespace black_detail {

inline constexpr int kMonochromeRadio = IDC_BLACK_MONOCHROME_MODE;
inline constexpr int kColorRadio = IDC_BLACK_COLOR_MODE;
inline constexpr int kHalftoneButton = IDC_BLACK_HALFTONE_BUTTON;
inline constexpr int kMethodCmyK = IDC_BLACK_METHOD_CMY_K;
inline constexpr int kMethodKOnly = IDC_BLACK_METHOD_K_ONLY;
inline constexpr int kMethodKOnlyAlt = IDC_BLACK_METHOD_K_ONLY_ALT;
inline constexpr int kObjectText = IDC_BLACK_OBJECT_TEXT;
inline constexpr int kObjectFigure = IDC_BLACK_OBJECT_FIGURE;
inline constexpr int kObjectMonoImage = IDC_BLACK_OBJECT_MONO_IMAGE;
inline constexpr int kObjectColorImage = IDC_BLACK_OBJECT_COLOR_IMAGE;

// The four fields of an area: left, top, width, height.
struct AreaControls {
  int Labels[4];
  int Edits[4];
  int UnitLabels[4];
};

inline constexpr AreaControls kBlackAreaControls = {
    {IDC_BLACK_AREA_LEFT_LABEL, IDC_BLACK_AREA_TOP_LABEL, IDC_BLACK_AREA_WIDTH_LABEL,
     IDC_BLACK_AREA_HEIGHT_LABEL},
    {IDC_BLACK_AREA_LEFT, IDC_BLACK_AREA_TOP, IDC_BLACK_AREA_WIDTH, IDC_BLACK_AREA_HEIGHT},
    {IDC_BLACK_AREA_LEFT_UNIT, IDC_BLACK_AREA_TOP_UNIT, IDC_BLACK_AREA_WIDTH_UNIT,
     IDC_BLACK_AREA_HEIGHT_UNIT}};
inline constexpr int kBlackAreaRanges[4] = {IDC_BLACK_AREA_LEFT_RANGE, IDC_BLACK_AREA_TOP_RANGE,
                                            IDC_BLACK_AREA_WIDTH_RANGE,
                                            IDC_BLACK_AREA_HEIGHT_RANGE};

inline constexpr int kNoBlackChecks[3] = {IDC_NO_BLACK1_CHECK, IDC_NO_BLACK2_CHECK,
                                          IDC_NO_BLACK3_CHECK};
inline constexpr AreaControls kNoBlackControls[3] = {
    {{IDC_NO_BLACK1_LEFT_LABEL, IDC_NO_BLACK1_TOP_LABEL, IDC_NO_BLACK1_WIDTH_LABEL,
      IDC_NO_BLACK1_HEIGHT_LABEL},
     {IDC_NO_BLACK1_LEFT, IDC_NO_BLACK1_TOP, IDC_NO_BLACK1_WIDTH, IDC_NO_BLACK1_HEIGHT},
     {IDC_NO_BLACK1_LEFT_UNIT, IDC_NO_BLACK1_TOP_UNIT, IDC_NO_BLACK1_WIDTH_UNIT,
      IDC_NO_BLACK1_HEIGHT_UNIT}},
    {{IDC_NO_BLACK2_LEFT_LABEL, IDC_NO_BLACK2_TOP_LABEL, IDC_NO_BLACK2_WIDTH_LABEL,
      IDC_NO_BLACK2_HEIGHT_LABEL},
     {IDC_NO_BLACK2_LEFT, IDC_NO_BLACK2_TOP, IDC_NO_BLACK2_WIDTH, IDC_NO_BLACK2_HEIGHT},
     {IDC_NO_BLACK2_LEFT_UNIT, IDC_NO_BLACK2_TOP_UNIT, IDC_NO_BLACK2_WIDTH_UNIT,
      IDC_NO_BLACK2_HEIGHT_UNIT}},
    {{IDC_NO_BLACK3_LEFT_LABEL, IDC_NO_BLACK3_TOP_LABEL, IDC_NO_BLACK3_WIDTH_LABEL,
      IDC_NO_BLACK3_HEIGHT_LABEL},
     {IDC_NO_BLACK3_LEFT, IDC_NO_BLACK3_TOP, IDC_NO_BLACK3_WIDTH, IDC_NO_BLACK3_HEIGHT},
     {IDC_NO_BLACK3_LEFT_UNIT, IDC_NO_BLACK3_TOP_UNIT, IDC_NO_BLACK3_WIDTH_UNIT,
      IDC_NO_BLACK3_HEIGHT_UNIT}},
};

// A level's trackbar and edit, and its place in BlackDetailState::Levels.
struct LevelControls {
  int Trackbar;
  int Edit;
  int Level;
};
inline constexpr LevelControls kLevelControls[3] = {
    {IDC_BLACK_LEVEL_R_BAR, IDC_BLACK_LEVEL_R, 2},  // "R : "
    {IDC_BLACK_LEVEL_G_BAR, IDC_BLACK_LEVEL_G, 1},  // "G : "
    {IDC_BLACK_LEVEL_B_BAR, IDC_BLACK_LEVEL_B, 0},  // "B : "
};
inline constexpr int kMaxLevel = 25;

// Sets every shown text and the trackbars' range.
void SetBlackDetailTexts(HWND dialog);
// Shows the state in the controls, with the rules that enable them.
void ShowBlackDetail(HWND dialog, const BlackDetailState& state);
// Enables an area's labels, edits and unit labels.
void EnableArea(HWND dialog, const AreaControls& area, bool enable);
// Reads the area edits into the state against the card, in order; on the first that fails,
// the warning and the focus on that edit, and false.
bool CheckBlackDetailAreas(HWND dialog, BlackDetailState& state);

}  // namespace black_detail
