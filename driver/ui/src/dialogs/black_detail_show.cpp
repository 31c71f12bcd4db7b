// The black detail dialog's texts and how it shows its state: checks, ranges, lengths in the
// sheet's unit, levels and the controls a mode enables.
#include <windows.h>
#include <commctrl.h>

#include "black_detail_areas.h"
#include "black_detail_internal.h"
#include "black_detail_units.h"
#include "dialog_controls.h"
#include "ui_module.h"
#include "ui_resource_ids.h"
#include <strsafe.h>

namespace black_detail {
namespace {

constexpr int kMethodLabel = IDC_BLACK_METHOD_LABEL;
constexpr int kBlackAreaLabel = IDC_BLACK_AREA_LABEL;
constexpr int kObjectLabel = IDC_BLACK_OBJECT_LABEL;
constexpr int kNoBlackLabel = IDC_NO_BLACK_LABEL;
constexpr int kNoBlackNote = IDC_NO_BLACK_NOTE;
constexpr int kLevelLabel = IDC_BLACK_LEVEL_LABEL;
constexpr int kLevelHint = IDC_BLACK_LEVEL_HINT;
constexpr int kLevelNames[3] = {IDC_BLACK_LEVEL_R_LABEL, IDC_BLACK_LEVEL_G_LABEL,
                                IDC_BLACK_LEVEL_B_LABEL};

// The character after & is the control's Alt key. These keys share one dialog with those in
// kFieldFormats and kNoBlackFormats, so a new entry needs a letter or digit that none of the three
// tables uses; 1 to 4, for example, already belong to the BLACK area's fields.
constexpr ControlText kTexts[] = {
    {kMonochromeRadio, TEXT("Monochrome (Black) Mode Print(&C)")},
    {kColorRadio, TEXT("Color Mode Print(&H)")},
    {kHalftoneButton, TEXT("Setting")},
    {kMethodLabel, TEXT("Black data print method")},
    {kMethodCmyK, TEXT("CMY and K(&B)")},
    {kMethodKOnly, TEXT("K only(&N)")},
    {kBlackAreaLabel, TEXT("BLACK Conversion Area")},
    {kObjectLabel, TEXT("Applicable Object:")},
    {kObjectText, TEXT("Black text data(&5)")},
    {kObjectMonoImage, TEXT("Black data in monochrome image(&6)")},
    {kObjectFigure, TEXT("Black figure data(&7)")},
    {kObjectColorImage, TEXT("Black data in color image(&8)")},
    {kNoBlackLabel, TEXT("No-BLACK Conversion Area")},
    {kNoBlackNote, TEXT("*Max/Min setting value for No-BLACK Area is same as BLACK Area.")},
    {kLevelLabel, TEXT("Black level")},
    {kLevelHint, TEXT("Set limits on RGB value define as Black(0 to 25).")},
    {IDOK, TEXT("OK")},
    {IDCANCEL, TEXT("Cancel")},
};

// Same order as the Labels, Edits and UnitLabels arrays of AreaControls, because one index walks
// them together.
constexpr const WCHAR* kFieldNames[4] = {TEXT("Left"), TEXT("Top"), TEXT("Width"), TEXT("Height")};
// The label format of each area's four fields: the BLACK area, then the no-BLACK areas.
constexpr const WCHAR* kFieldFormats[4][4] = {
    {TEXT("%s(&1):"), TEXT("%s(&2):"), TEXT("%s(&3):"), TEXT("%s(&4):")},
    {TEXT("%s(&W):"), TEXT("%s(&R):"), TEXT("%s(&E):"), TEXT("%s(&T):")},
    {TEXT("%s(&U):"), TEXT("%s(&O):"), TEXT("%s(&I):"), TEXT("%s(&P):")},
    {TEXT("%s(&S):"), TEXT("%s(&F):"), TEXT("%s(&D):"), TEXT("%s(&G):")},
};
// Check box captions by no-BLACK area; SetBlackDetailTexts puts the same words into each format,
// so the first becomes "Invalid Area1(&Q):".
constexpr const WCHAR* kNoBlackFormats[3] = {TEXT("%s1(&Q):"), TEXT("%s2(&Y):"), TEXT("%s3(&A):")};

// Unit names in the resource library's strings, by unit.
constexpr UINT kUnitNameStrings[3] = {IDS_UNIT_INCH, IDS_UNIT_MM, IDS_UNIT_PIXEL};

// What monochrome printing disables besides the no-BLACK areas.
constexpr int kColourOnly[] = {
    IDC_NO_BLACK1_CHECK,
    IDC_NO_BLACK2_CHECK,
    IDC_NO_BLACK3_CHECK,  // area check boxes
    kMethodKOnly,
    kMethodCmyK,
    kMethodKOnlyAlt,
    kMethodLabel,
    kNoBlackLabel,
    kObjectLabel,
    kBlackAreaLabel,
    kNoBlackNote,
    kLevelLabel,
    kObjectText,
    kObjectFigure,
    kObjectColorImage,
    kObjectMonoImage,
    IDC_BLACK_AREA_LEFT,
    IDC_BLACK_AREA_TOP,
    IDC_BLACK_AREA_WIDTH,
    IDC_BLACK_AREA_HEIGHT,
    IDC_BLACK_AREA_LEFT_LABEL,
    IDC_BLACK_AREA_TOP_LABEL,
    IDC_BLACK_AREA_WIDTH_LABEL,
    IDC_BLACK_AREA_HEIGHT_LABEL,
    IDC_BLACK_AREA_LEFT_UNIT,
    IDC_BLACK_AREA_LEFT_RANGE,
    IDC_BLACK_AREA_TOP_UNIT,
    IDC_BLACK_AREA_TOP_RANGE,
    IDC_BLACK_AREA_WIDTH_UNIT,
    IDC_BLACK_AREA_WIDTH_RANGE,
    IDC_BLACK_AREA_HEIGHT_UNIT,
    IDC_BLACK_AREA_HEIGHT_RANGE,
    kLevelHint,
    IDC_BLACK_LEVEL_R_LABEL,
    IDC_BLACK_LEVEL_G_LABEL,
    IDC_BLACK_LEVEL_B_LABEL,
    IDC_BLACK_LEVEL_R,
    IDC_BLACK_LEVEL_G,
    IDC_BLACK_LEVEL_B,
    IDC_BLACK_LEVEL_R_BAR,
    IDC_BLACK_LEVEL_G_BAR,
    IDC_BLACK_LEVEL_B_BAR,
};

// Fills the four edits of one area. ShownFields turns the stored rectangle into the values to
// show, and FormatLength writes them in the geometry's unit.
void ShowArea(HWND dialog, const AreaControls& controls, const Rect16& area,
              const AreaGeometry& geometry) {
  const AreaFields fields = ShownFields(area, geometry);
  // Must keep the order of controls.Edits, since the loop pairs values and edits by index.
  const long long values[4] = {fields.Left, fields.Top, fields.Width, fields.Height};
  for (int i = 0; i < 4; ++i) {
    WCHAR text[64];
    // Even indexes (left, width) are horizontal and use XDpi, odd ones (top, height) use YDpi. The
    // two can differ, so swapping them would give wrong inch and mm values.
    FormatLength(text, 64, geometry.Unit, values[i], i % 2 == 0 ? geometry.XDpi : geometry.YDpi);
    SetDlgItemTextW(dialog, controls.Edits[i], text);
  }
}

}  // namespace

// Writes what doesn't depend on the state. It belongs before ShowBlackDetail, whose trackbar
// positions are then set against the 0 to 25 range and not against the control's default one.
void SetBlackDetailTexts(HWND dialog) {
  SetWindowTextW(dialog, TEXT("Detailed setting of BLACK"));
  for (const ControlText& entry : kTexts) SetDlgItemTextW(dialog, entry.id, entry.text);
  // Row order of kFieldFormats: the BLACK area first, then the three no-BLACK areas. A different
  // order here would give the fields another area's Alt keys.
  const AreaControls* areas[4] = {&kBlackAreaControls, &kNoBlackControls[0], &kNoBlackControls[1],
                                  &kNoBlackControls[2]};
  for (int a = 0; a < 4; ++a) {
    for (int f = 0; f < 4; ++f) {
      WCHAR text[64];
      // With a = 0 and f = 2 the format "%s(&3):" and the name "Width" give "Width(&3):".
      StringCchPrintfW(text, 64, kFieldFormats[a][f], kFieldNames[f]);
      SetDlgItemTextW(dialog, areas[a]->Labels[f], text);
    }
  }
  for (int i = 0; i < 3; ++i) {
    WCHAR text[64];
    StringCchPrintfW(text, 64, kNoBlackFormats[i], TEXT("Invalid Area"));
    SetDlgItemTextW(dialog, kNoBlackChecks[i], text);
  }
  for (const LevelControls& level : kLevelControls) {
    HWND trackbar = GetDlgItem(dialog, level.Trackbar);
    SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kMaxLevel));
    SendMessageW(trackbar, TBM_SETTICFREQ, 1, 0);
    // A page step of one level, so a click beside the thumb moves as far as an arrow key does.
    SendMessageW(trackbar, TBM_SETPAGESIZE, 0, 1);
  }
}

// Leaves out the area's check box and the BLACK area's range labels; ShowBlackDetail switches
// those through kColourOnly.
void EnableArea(HWND dialog, const AreaControls& area, bool enable) {
  for (int i = 0; i < 4; ++i) {
    EnableControl(dialog, area.Labels[i], enable);
    EnableControl(dialog, area.Edits[i], enable);
    EnableControl(dialog, area.UnitLabels[i], enable);
  }
}

// Copies the state one way into the controls and changes nothing in it, so it can be called again
// after any change of the state. Checks come first, then ranges, units, levels and lengths, with
// the enabling by mode at the end.
void ShowBlackDetail(HWND dialog, const BlackDetailState& state) {
  const PageParam* param = DialogParam(dialog);
  // Without a dialog parameter the geometry is still asked for, with a null context and the state
  // alone.
  const AreaGeometry geometry = GeometryOf(param ? param->Context : nullptr, state);
  // Just the value 1 counts as monochrome. Any value other than 0 and 1 leaves both radios
  // unchecked and enables the controls as colour mode does.
  const bool monochrome = state.Monochrome == 1;

  CheckControl(dialog, kColorRadio, state.Monochrome == 0);
  CheckControl(dialog, kMonochromeRadio, monochrome);
  EnableControl(dialog, kMonochromeRadio, true);
  EnableControl(dialog, kColorRadio, state.ColorSide == 1);
  // Reads back the check set a few lines above, so it has to stay after the CheckControl calls for
  // the two radios.
  EnableControl(dialog, kHalftoneButton, ControlChecked(dialog, kMonochromeRadio));

  CheckControl(dialog, kMethodKOnlyAlt, state.BlackMethodKOnlyAlt == 1);
  CheckControl(dialog, kMethodCmyK, state.BlackMethodCmyK == 1);
  CheckControl(dialog, kMethodKOnly, state.BlackMethodKOnly == 1);
  CheckControl(dialog, kObjectText, state.BlackObjectText == 1);
  CheckControl(dialog, kObjectFigure, state.BlackObjectFigure == 1);
  CheckControl(dialog, kObjectColorImage, state.BlackObjectColorImage == 1);
  CheckControl(dialog, kObjectMonoImage, state.BlackObjectMonoImage == 1);
  for (int i = 0; i < 3; ++i) CheckControl(dialog, kNoBlackChecks[i], state.NoBlackAreaOn[i] != 0);

  // Positions count from 0, sizes from 1: on a card 1012 dots wide the left edge may be at most
  // 1011 and the width at most 1012.
  const long long limits[4] = {geometry.Width - 1, geometry.Height - 1, geometry.Width,
                               geometry.Height};
  for (int i = 0; i < 4; ++i) {
    WCHAR text[64];
    FormatRange(text, 64, geometry.Unit, i < 2 ? RangeKind::Position : RangeKind::Size, limits[i],
                i % 2 == 0 ? geometry.XDpi : geometry.YDpi);
    SetDlgItemTextW(dialog, kBlackAreaRanges[i], text);
  }

  WCHAR unitName[64] = {};
  const SHORT unit = geometry.Unit;
  // The unit is used directly as an index and must be 0 to 2. Without the resource library
  // unitName stays empty and the unit labels are cleared.
  if (ResourceLibrary) LoadStringW(ResourceLibrary, kUnitNameStrings[unit], unitName, 64);
  for (int i = 0; i < 4; ++i) {
    SetDlgItemTextW(dialog, kBlackAreaControls.UnitLabels[i], unitName);
    for (const AreaControls& area : kNoBlackControls)
      SetDlgItemTextW(dialog, area.UnitLabels[i], unitName);
  }

  for (const LevelControls& level : kLevelControls) {
    // The rows run R, G, B while the state holds B, G, R, so the row's Level picks the element:
    // the R row reads Levels[2].
    const SHORT value = state.Levels[level.Level];
    WCHAR text[16];
    // Going through USHORT keeps the text to five digits at most, well inside the buffer.
    StringCchPrintfW(text, 16, TEXT("%u"), static_cast<unsigned>(static_cast<USHORT>(value)));
    SetDlgItemTextW(dialog, level.Edit, text);
    SendMessageW(GetDlgItem(dialog, level.Trackbar), TBM_SETPOS, TRUE, value);
  }

  ShowArea(dialog, kBlackAreaControls, state.BlackArea, geometry);
  for (int i = 0; i < 3; ++i) {
    ShowArea(dialog, kNoBlackControls[i], state.NoBlackAreas[i], geometry);
    // The fields of a no-BLACK area need both colour mode and the area's own check.
    EnableArea(dialog, kNoBlackControls[i], !monochrome && state.NoBlackAreaOn[i] != 0);
  }
  // Can run after the loop above without undoing it: kColourOnly holds the no-BLACK check boxes
  // but none of those areas' fields.
  for (int id : kColourOnly) EnableControl(dialog, id, !monochrome);
}

}  // namespace black_detail
