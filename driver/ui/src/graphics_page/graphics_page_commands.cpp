// The Graphics pages' commands and trackbars: each works on a copy of "Graphic", changes the
// page's block in it and stores the whole setting again.
#include <windows.h>
#include <commctrl.h>

#include "card_dialogs.h"
#include "dialog_controls.h"
#include "graphics_dialogs.h"
#include "graphics_page.h"
#include "ui_module.h"

using namespace graphics_page;

namespace {

// Opens a dialog with the PageParam {0, context}, first storing "Graphic" as it stands when
// `store`; the sheet is marked changed when the dialog returns non-zero.
void OpenFromPage(HWND page, int id, int templateId, DLGPROC procedure, bool store) {
  SheetContext* context = GraphicsPageContext(page);
  GraphicSetting graphic;
  // A failed read skips the write; `graphic` has no initial values, and storing it would overwrite
  // both sides with garbage.
  if (store && ReadGraphic(context, &graphic)) WriteGraphic(context, graphic);
  // Lives on this stack frame, which is enough because the dialogs are modal and finish before the
  // function returns.
  PageParam param = {0, context};
  // The watermark button opens a property sheet instead of a dialog template, so it ignores
  // `templateId` and `procedure`.
  const INT_PTR result = id == kWatermarkButton ? ShowWatermarksSheet(&param, page)
                                                : OpenGraphicsDialog(page, templateId, procedure, &param);
  if (result) MarkGraphicsPageChanged(page);
  FocusControl(page, id);
}

// A radio pair's click: the field follows the checked radio.
template <typename Field>
void SwitchFlag(HWND page, int id, Field SideSettings::*field, int value) {
  // Ignores the button of the pair that is not checked, so only the chosen one can set the field.
  if (IsDlgButtonChecked(page, id) != BST_CHECKED) return;
  SheetContext* context = GraphicsPageContext(page);
  GraphicSetting graphic;
  if (!ReadGraphic(context, &graphic)) return;
  SideSettings* block = PageBlock(page, &graphic);
  // Clicking the radio that is already in force ends here, without a store or a change mark.
  if (!block || block->*field == static_cast<Field>(value)) return;
  block->*field = static_cast<Field>(value);
  // Works from the changed copy, so the controls can follow the new value before it is stored.
  EnableGraphicsControls(page, *block);
  MarkGraphicsPageChanged(page);
  WriteGraphic(context, graphic);
}

// A drop-down list's new selection stored in the block by `take`; the page shown again.
template <typename Take>
void TakeSelection(HWND page, int id, int count, Take take) {
  const LRESULT index = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  // Rejects CB_ERR (-1) and anything past the expected entries before `take` sees it; the colour
  // style handler uses the index directly in ColorPresets.
  if (index < 0 || index >= count) return;
  SheetContext* context = GraphicsPageContext(page);
  GraphicSetting graphic;
  if (!ReadGraphic(context, &graphic)) return;
  SideSettings* block = PageBlock(page, &graphic);
  if (!block) return;
  take(*block, static_cast<SHORT>(index));
  // Must come before LoadGraphicsPage, which gets only the window and so shows the stored setting,
  // not this local copy.
  WriteGraphic(context, graphic);
  LoadGraphicsPage(page);
  MarkGraphicsPageChanged(page);
}

}  // namespace

INT_PTR OpenGraphicsDialog(HWND page, int templateId, DLGPROC procedure, PageParam* param) {
  // Gives the same -1 that DialogBoxParamW returns when it cannot create the dialog, so callers
  // have one failure value to handle.
  if (!procedure || !ResourceLibrary) return -1;
  return DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(templateId), page, procedure,
                         reinterpret_cast<LPARAM>(param));
}

void GraphicsPageCommand(HWND page, int id, int notification) {
  // Lists are handled apart from buttons because notification codes are numbered per control type:
  // only CBN_SELCHANGE counts for a list and only BN_CLICKED for the rest.
  if (id == kColorStyleList || id == kTransferList) {
    if (notification != CBN_SELCHANGE) return;
    if (id == kColorStyleList) {
      TakeSelection(page, id, 3, [](SideSettings& block, SHORT style) {
        // Choosing a style copies its four preset values over the block's current ones. Style 2
        // thereby brings back what the trackbars last left in its preset.
        const ColorPreset& preset = block.ColorPresets[style];
        block.ColorStyle = style;
        block.Brightness = preset.Brightness;
        block.Contrast = preset.Contrast;
        block.Saturation = preset.Saturation;
        block.Sharpness = preset.Sharpness;
      });
    } else {
      TakeSelection(page, id, 3, [](SideSettings& block, SHORT mode) { block.TransferMode = mode; });
    }
    return;
  }
  if (notification != BN_CLICKED) return;
  switch (id) {
    case kUnitButton:
      OpenFromPage(page, id, kUnitDialogTemplate, UnitDialogProc, false);
      break;
    case kResetButton:
      ResetPageSide(page, GraphicsPageContext(page));
      // The reset changes the settings, not the controls, so the page has to be loaded again
      // afterwards.
      LoadGraphicsPage(page);
      MarkGraphicsPageChanged(page);
      break;
    case kBlackOn:
    case kBlackOff:
      // Both radios of the pair lead here; the clicked one gives the value, 1 for on and 0 for
      // off.
      SwitchFlag(page, id, &SideSettings::BlackSettingsOn, id == kBlackOn ? 1 : 0);
      break;
    case kWatermarkOn:
    case kWatermarkOff:
      SwitchFlag(page, id, &SideSettings::SpecialPanelsOn, id == kWatermarkOn ? 1 : 0);
      break;
    case kBlackButton:
      OpenFromPage(page, id, kBlackDetailTemplate, BlackDetailDialogProc, true);
      break;
    case kWatermarkButton:
      // The zero template and null procedure are placeholders: OpenFromPage goes by the id here
      // and opens the watermark sheet.
      OpenFromPage(page, id, 0, nullptr, true);
      break;
    case kProtectedButton:
      OpenFromPage(page, id, kProtectedAreaTemplate, ProtectedAreaDialogProc, true);
      break;
    case kResolutionButton:
      OpenFromPage(page, id, kResolutionTemplate, ResolutionDialogProc, false);
      break;
    default:
      break;
  }
}

void GraphicsPageScroll(HWND page, HWND trackbar) {
  // A standard scroll bar sends WM_HSCROLL with a null handle; it becomes id 0, which matches no
  // case and is ignored.
  const int id = trackbar ? GetDlgCtrlID(trackbar) : 0;
  // Member pointers name the same value in the block and in a preset, so the code after the switch
  // serves all four trackbars.
  SHORT SideSettings::*field = nullptr;
  SHORT ColorPreset::*preset = nullptr;
  int valueId = 0;
  switch (id) {
    case kBrightnessBar:
      field = &SideSettings::Brightness, preset = &ColorPreset::Brightness, valueId = kBrightnessValue;
      break;
    case kContrastBar:
      field = &SideSettings::Contrast, preset = &ColorPreset::Contrast, valueId = kContrastValue;
      break;
    case kChromaBar:
      field = &SideSettings::Saturation, preset = &ColorPreset::Saturation, valueId = kChromaValue;
      break;
    case kSharpnessBar:
      field = &SideSettings::Sharpness, preset = &ColorPreset::Sharpness, valueId = kSharpnessValue;
      break;
    default:
      return;
  }
  SheetContext* context = GraphicsPageContext(page);
  GraphicSetting graphic;
  if (!ReadGraphic(context, &graphic)) return;
  SideSettings* block = PageBlock(page, &graphic);
  if (!block) return;
  // Asks the trackbar itself, because the position in the message's wParam is present only for
  // some scroll codes.
  const auto position = static_cast<SHORT>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
  if (position != block->*field) {
    block->*field = position;
    // The value is also kept in the user-defined preset. With brightness moved to 30, choosing
    // style 0 and then style 2 brings the 30 back. ColorStyle itself is not changed here.
    block->ColorPresets[kUserDefinedStyle].*preset = position;
    // Going through int keeps the sign, and TRUE has it shown: -5 appears as -5, not as a large
    // unsigned number.
    SetDlgItemInt(page, valueId, static_cast<UINT>(static_cast<int>(position)), TRUE);
  }
  WriteGraphic(context, graphic);
  // Only the "after" sample is repainted, and without erasing, which avoids flicker while
  // dragging. The setting is stored first so that the repaint can find the new values.
  InvalidateRect(GetDlgItem(page, kAfterSample), nullptr, FALSE);
  MarkGraphicsPageChanged(page);
}
