// The black detail dialog's controls and the pieces its procedure is made of.
#pragma once

#include <windows.h>

#include "black_detail.h"

namespace black_detail {

inline constexpr int kMonochromeRadio = 1444;
inline constexpr int kColorRadio = 1369;
inline constexpr int kHalftoneButton = 1375;
inline constexpr int kMethodCmyK = 1469;
inline constexpr int kMethodKOnly = 1452;
inline constexpr int kMethodKOnlyAlt = 1453;
inline constexpr int kObjectText = 1062;
inline constexpr int kObjectFigure = 1063;
inline constexpr int kObjectMonoImage = 1064;
inline constexpr int kObjectColorImage = 1065;

// The four fields of an area: left, top, width, height.
struct AreaControls {
  int Labels[4];
  int Edits[4];
  int UnitLabels[4];
};

inline constexpr AreaControls kBlackAreaControls = {
    {1395, 1396, 1397, 1398}, {1069, 1070, 1071, 1072}, {1180, 1182, 1184, 1186}};
inline constexpr int kBlackAreaRanges[4] = {1181, 1183, 1185, 1187};

inline constexpr int kNoBlackChecks[3] = {1192, 1197, 1202};
inline constexpr AreaControls kNoBlackControls[3] = {
    {{1399, 1400, 1401, 1402}, {1073, 1074, 1075, 1076}, {1188, 1189, 1190, 1191}},
    {{1403, 1404, 1405, 1406}, {1077, 1078, 1079, 1080}, {1193, 1194, 1195, 1196}},
    {{1407, 1408, 1409, 1410}, {1081, 1082, 1083, 1084}, {1198, 1199, 1200, 1201}},
};

// A level's trackbar and edit, and its place in BlackDetailState::Levels.
struct LevelControls {
  int Trackbar;
  int Edit;
  int Level;
};
inline constexpr LevelControls kLevelControls[3] = {
    {1464, 1465, 2},  // "R : "
    {1466, 1467, 1},  // "G : "
    {1468, 1470, 0},  // "B : "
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
