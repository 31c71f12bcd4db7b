// The Graphics pages' controls: their texts and set-up, the page's block shown in them, the
// enabling rules, the state without permission and the reset of the block.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "dialog_controls.h"
#include "graphics_page.h"
#include "ribbon_rules.h"
#include "settings_access.h"
#include <strsafe.h>

using namespace graphics_page;

namespace {

// Fills, shows and greys the controls of a Graphics page, and puts one side of the settings back
// to its defaults. SetUpGraphicsControls has to run before LoadGraphicsPage, because the lists
// need their entries and the trackbars their ranges before a stored value can be shown in them.
// LoadGraphicsPage picks the block that belongs to the page and ends in EnableGraphicsControls,
// which reads duplex, UseBack and the ribbon again on each call. DisableGraphicsForNoPermission
// narrows that result, so it has to follow it.
constexpr ControlText kGraphicsPageTexts[] = {
    {kColorGroup, TEXT("Color settings")},
    {kBrightnessLabel, TEXT("Brightness:")},
    {kContrastLabel, TEXT("Contrast:")},
    {kChromaLabel, TEXT("Chroma:")},
    {kSharpnessLabel, TEXT("Sharpness:")},
    {kBeforeLabel, TEXT("Before setting change(Sample)")},
    {kAfterLabel, TEXT("After setting change(Sample)")},
    {kBlackGroup, TEXT("Black settings")},
    {kWatermarkGroup, TEXT("Watermarks Setting")},
    {kProtectedGroup, TEXT("Protected Area Setting")},
    {kProtectedButton, TEXT("Setting")},
    {kTransferLabel, TEXT("Twice Transfer Print Setting")},
    {kUnitButton, TEXT("Unit Setting(&U)")},
    {kResetButton, TEXT("Reset(&R)")},
};

// Texts set through a format, as "%s(&O)".
struct FormattedText {
  int id;
  const WCHAR* format;
  const WCHAR* text;
};

constexpr FormattedText kFormattedTexts[] = {
    {kColorStyleLabel, TEXT("%s(&S):"), TEXT("Color Style")},
    {kBlackOn, TEXT("%s(&O)"), TEXT("Be used")},
    {kBlackOff, TEXT("%s(&F)"), TEXT("Not be used")},
    {kBlackButton, TEXT("%s(&D)"), TEXT("Setting")},
    {kWatermarkOn, TEXT("%s"), TEXT("Be used")},
    {kWatermarkOff, TEXT("%s"), TEXT("Not be used")},
    {kWatermarkButton, TEXT("%s"), TEXT("Setting")},
};

// LoadGraphicsPage selects an entry by the stored ColorStyle itself, so the order here must follow
// the stored values.
constexpr const WCHAR* kColorStyleNames[] = {TEXT("Colourful"), TEXT("Normal"),
                                             TEXT("User Defined")};
constexpr const WCHAR* kTransferNames[] = {TEXT("Disable"), TEXT("Blank - Content"),
                                           TEXT("Content - Blank")};

// The black controls stand here as well as in kBlackControls, so this list has to be applied first
// and the narrower one after it.
constexpr int kMainGroup[] = {kBlackGroup,   kBlackOn,     kBlackOff,        kBlackButton,
                              kUnitButton,   kResetButton, kColorGroup,      kBeforeLabel,
                              kAfterLabel,   kColorStyleList, kColorStyleLabel, kTransferList,
                              kTransferLabel};
constexpr int kBlackControls[] = {kBlackOn, kBlackOff, kBlackButton};
constexpr int kWatermarkControls[] = {kWatermarkGroup, kWatermarkOn, kWatermarkOff,
                                      kWatermarkButton};
constexpr int kProtectedControls[] = {kProtectedGroup, kProtectedButton};
constexpr int kAdjustControls[] = {
    kBrightnessLabel, kBrightnessMin, kBrightnessMax, kBrightnessBar, kContrastLabel,
    kContrastMin,     kContrastMax,   kContrastBar,   kChromaLabel,   kChromaMin,
    kChromaMax,       kChromaBar,     kSharpnessLabel, kSharpnessValue, kSharpnessMin,
    kSharpnessMax,    kSharpnessBar};

template <size_t N>
void EnableAll(HWND page, const int (&ids)[N], bool on) {
  for (int id : ids) EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE);
}

// TRUE makes the control read the UINT as signed again, so -20 is shown as "-20".
void ShowNumber(HWND page, int id, int value) { SetDlgItemInt(page, id, static_cast<UINT>(value), TRUE); }

void Select(HWND page, int id, int index) {
  SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// CheckDlgButton changes one button only, so both are set to keep exactly one of the pair checked.
void Check(HWND page, int on, int off, bool first) {
  CheckDlgButton(page, on, first ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, off, first ? BST_UNCHECKED : BST_CHECKED);
}

void SetUpTrackbar(HWND page, int id, int low, int high, int step) {
  HWND bar = GetDlgItem(page, id);
  // The limits travel as two 16-bit halves which the trackbar reads as signed: -100 arrives
  // intact, but a limit must fit a SHORT.
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
  SendMessageW(bar, TBM_SETTICFREQ, static_cast<WPARAM>(step), 0);
  SendMessageW(bar, TBM_SETPAGESIZE, 0, step);
}

}  // namespace

void SetGraphicsPageTexts(HWND page) {
  for (const ControlText& t : kGraphicsPageTexts) SetDlgItemTextW(page, t.id, t.text);
  for (const FormattedText& t : kFormattedTexts) {
    WCHAR text[64];
    // "%s(&S):" with "Color Style" gives "Color Style(&S):", 16 characters. A text too long for
    // the buffer would be cut, but still terminated.
    StringCchPrintfW(text, 64, t.format, t.text);
    SetDlgItemTextW(page, t.id, text);
  }
}

void SetUpGraphicsControls(HWND page) {
  SetUpTrackbar(page, kBrightnessBar, -100, 100, 10);
  SetUpTrackbar(page, kContrastBar, -100, 100, 10);
  SetUpTrackbar(page, kChromaBar, -100, 100, 10);
  SetUpTrackbar(page, kSharpnessBar, 0, 10, 1);
  HWND styles = GetDlgItem(page, kColorStyleList);
  // Emptying the list first lets the set-up run again without doubling the entries.
  SendMessageW(styles, CB_RESETCONTENT, 0, 0);
  for (const WCHAR* name : kColorStyleNames)
    SendMessageW(styles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  HWND transfer = GetDlgItem(page, kTransferList);
  SendMessageW(transfer, CB_RESETCONTENT, 0, 0);
  // The index is given explicitly because TransferMode is later used as the list index;
  // CB_INSERTSTRING does not sort, whatever the list's style.
  for (int i = 0; i < 3; ++i)
    SendMessageW(transfer, CB_INSERTSTRING, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(kTransferNames[i]));
}

// Without a context, a readable setting or a block for this page it returns before touching a
// control, so the page keeps what it showed.
void LoadGraphicsPage(HWND page) {
  GraphicSetting graphic;
  SheetContext* context = GraphicsPageContext(page);
  if (!context || !ReadGraphic(context, &graphic)) return;
  const SideSettings* block = PageBlock(page, &graphic);
  if (!block) return;
  Select(page, kColorStyleList, block->ColorStyle);
  const struct {
    int bar, value;
    SHORT setting;
  } bars[] = {{kBrightnessBar, kBrightnessValue, block->Brightness},
              {kContrastBar, kContrastValue, block->Contrast},
              {kChromaBar, kChromaValue, block->Saturation},
              {kSharpnessBar, kSharpnessValue, block->Sharpness}};
  for (const auto& b : bars) {
    ShowNumber(page, b.value, b.setting);
    // Moving the thumb by message sends the page no scroll notification, so the number beside the
    // bar is written separately above.
    SendDlgItemMessageW(page, b.bar, TBM_SETPOS, TRUE, b.setting);
  }
  InvalidateRect(GetDlgItem(page, kAfterSample), nullptr, FALSE);
  Check(page, kBlackOn, kBlackOff, block->BlackSettingsOn != 0);
  Check(page, kWatermarkOn, kWatermarkOff, block->SpecialPanelsOn != 0);
  Select(page, kTransferList, block->TransferMode);
  EnableGraphicsControls(page, *block);
}

// Works out three answers, for the main group, the black controls and the adjustment bars, and
// applies them at the end. The colour style comes from the caller's block, the rest from the
// settings.
void EnableGraphicsControls(HWND page, const SideSettings& block) {
  SheetContext* context = GraphicsPageContext(page);
  if (!context) return;
  const bool front = GraphicsPageNumber(page) == kGraphicsFrontPage;
  // Single-sided is the starting value, and it stands if the read leaves the variable alone.
  SHORT duplex = DMDUP_SIMPLEX;
  GetPublicDevmodeField(context, DM_DUPLEX, &duplex);
  SHORT useBack = 0;
  if (FAILED(GetPrivateSetting(context, "UseBack", &useBack, sizeof(useBack)))) useBack = 0;
  SHORT ribbon = 0;
  BYTE ribbonMode = 0;
  GetPrivateSetting(context, "Ribbon", &ribbon, sizeof(ribbon));
  GetPrivateSetting(context, "RibbonMode", &ribbonMode, sizeof(ribbonMode));
  const bool layer = GetRibbonLayerKind(ribbon) != -1;
  // Only a split ribbon ties black to one face; with any other, two-sided printing leaves the
  // black controls on for both pages.
  const bool split = ribbonMode == 1 && ribbon::RowOf(ribbon).black != ribbon::Black::kSecond;
  const bool userDefined = block.ColorStyle == kUserDefinedStyle;

  bool main = true, black = true, adjust = userDefined;
  // With UseBack 1 the front page gets main = false and the back page true; with UseBack 0 it is
  // the other way round.
  if (duplex == DMDUP_SIMPLEX) {
    // Single-sided: only the page of the printed face is enabled.
    main = (useBack == 1 || useBack == 3) ? !front : front;
    black = main;
    adjust = main && userDefined;
  } else if (useBack >= 0 && useBack <= 3) {
    // Two-sided: a split ribbon prints black only on the face its second K panel serves.
    const bool blackFace = (useBack >= 2) ? front : !front;
    // For a split ribbon, UseBack 0 or 1 leaves black to the back page, and 2 or 3 to the front
    // page.
    black = split ? blackFace : true;
  } else {
    // Two-sided with UseBack outside 0 to 3: only the adjustment bars are set, and the other
    // controls keep their present state.
    EnableAll(page, kAdjustControls, adjust);
    return;
  }
  EnableAll(page, kMainGroup, main);
  // Must follow the main group: in two-sided printing main is true while black may be false, and
  // the reverse order would switch the black buttons on again.
  EnableAll(page, kBlackControls, black);
  EnableAll(page, kProtectedControls, black);
  EnableAll(page, kWatermarkControls, layer && black);
  EnableAll(page, kAdjustControls, adjust);
}

// The lock lasts only until EnableGraphicsControls runs again, since that enables several of these
// controls by its own rules.
void DisableGraphicsForNoPermission(HWND page) {
  SheetContext* context = GraphicsPageContext(page);
  if (!context || !context->NoPermission) return;
  static constexpr int kLocked[] = {kBrightnessLabel, kBrightnessBar, kContrastLabel,
                                    kContrastBar,     kChromaLabel,   kChromaBar,
                                    kBlackOn,         kBlackOff,      kWatermarkOn,
                                    kWatermarkOff,    kWatermarkButton, kUnitButton,
                                    kResetButton};
  EnableAll(page, kLocked, false);
  // Switched on even where the enabling rules had greyed it.
  EnableWindow(GetDlgItem(page, kBlackButton), TRUE);
}

// Returns 1 on every path, also when nothing was reset. No control is refreshed here.
int ResetPageSide(HWND page, SheetContext* context) {
  if (!context || !context->PrivateDm) return 1;
  // The page number alone does not name the side: single-sided with UseBack 1, the front page
  // resets BackSide.
  const int index = PageSideBlock(context, GraphicsPageNumber(page));
  if (index < 0) return 1;
  auto defaults = std::make_unique<PrivateDevmode>();
  *defaults = {};
  SetPrivateDevmodeDefaults(context->Printer, defaults.get());
  PrivateDevmode* dm = context->PrivateDm;
  if (index == kBackBlock)
    dm->BackSide = defaults->BackSide;
  else
    dm->FrontSide = defaults->FrontSide;
  // The snapshot is taken after the side was replaced, so the ribbon rules start from the reset
  // values.
  auto copy = std::make_unique<PrivateDevmode>(*dm);
  ApplyRibbonRules(context->PublicDm, copy.get(), dm);
  return 1;
}
