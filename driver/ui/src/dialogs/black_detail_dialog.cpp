// The black detail dialog: one side's print mode, halftone method, black method, objects,
// areas and levels, edited on the thread's state and stored to the side block on OK.
#include <windows.h>
#include <commctrl.h>

#include "black_detail_internal.h"
#include "card_dialogs.h"
#include "dialog_controls.h"
#include "graphics_dialogs.h"
#include "ui_module.h"
#include <strsafe.h>

namespace black_detail {
namespace {

// The load goes into a zeroed local, so when no side block can be read the dialog starts from
// zeros and not from leftovers in the thread's entry. The entry has to be filled before the
// controls are, because setting an edit's text sends EN_CHANGE straight back to this dialog, where
// Command works on that same entry.
void InitBlackDetail(HWND dialog, PageParam* param) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(param));
  BlackDetailState loaded = {};
  LoadBlackDetailState(param ? param->Context : nullptr, &loaded);
  BlackDetailState* state = ThreadBlackDetailState(true);
  *state = loaded;
  SetBlackDetailTexts(dialog);
  ShowBlackDetail(dialog, *state);
}

// Keeps the three method flags exclusive. `chosen` must point at one of them in this same state,
// and it is set last because the clearing covers it too.
void SetMethod(BlackDetailState& state, SHORT* chosen) {
  state.BlackMethodKOnlyAlt = 0;
  state.BlackMethodCmyK = 0;
  state.BlackMethodKOnly = 0;
  *chosen = 1;
}

// An edit of a level: digits only, at most kMaxLevel, leading zeros dropped.
void LevelEntry(HWND dialog, const LevelControls& controls, BlackDetailState& state) {
  SHORT& level = state.Levels[controls.Level];
  HWND trackbar = GetDlgItem(dialog, controls.Trackbar);
  WCHAR text[64] = {};
  const int length = GetDlgItemTextW(dialog, controls.Edit, text, 64);
  int value = 0;
  // Text that does not parse is replaced by the level still in force. The EN_CHANGE this raises
  // comes back with a value equal to the level and ends there.
  if (!ParseDigits(text, length, &value)) {
    WCHAR current[16];
    StringCchPrintfW(current, 16, TEXT("%d"), level);
    SetDlgItemTextW(dialog, controls.Edit, current);
    SendMessageW(trackbar, TBM_SETPOS, TRUE, level);
    return;
  }
  if (value > kMaxLevel) {
    // The literal has to agree with kMaxLevel, or the edit would show another number than the one
    // stored.
    SetDlgItemTextW(dialog, controls.Edit, TEXT("25"));
    value = kMaxLevel;
  } else if (value == level) {
    return;
  }
  // Stored before the edit may be rewritten below, so that the nested EN_CHANGE finds value and
  // level equal and returns.
  level = static_cast<SHORT>(value);
  SendMessageW(trackbar, TBM_SETPOS, TRUE, value);
  WCHAR shown[16];
  StringCchPrintfW(shown, 16, TEXT("%d"), value);
  // A shorter canonical form means leading zeros were typed: "007" has length 3, "7" has 1, so the
  // edit becomes "7". Zero is left as typed, and so is "07" when the level already was 7, since
  // that returned above.
  if (value != 0 && lstrlenW(shown) < length) SetDlgItemTextW(dialog, controls.Edit, shown);
}

void LevelScroll(HWND dialog, HWND trackbar, BlackDetailState& state) {
  const int id = GetDlgCtrlID(trackbar);
  for (const LevelControls& controls : kLevelControls) {
    if (controls.Trackbar != id) continue;
    // The position is asked from the control because the scroll message carries it only for thumb
    // codes, not for arrow keys or page clicks.
    const int position = static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
    SHORT& level = state.Levels[controls.Level];
    if (position != level) {
      // The level is updated before the text, so the EN_CHANGE from the edit sees no difference
      // and LevelEntry does not set the trackbar again.
      level = static_cast<SHORT>(position);
      WCHAR text[16];
      StringCchPrintfW(text, 16, TEXT("%d"), position);
      SetDlgItemTextW(dialog, controls.Edit, text);
    }
  }
}

// A failed area check leaves the dialog open for correction. After that it closes with IDOK even
// if saving failed; Flags tells the opener whether the setting was stored. Saving must come before
// the dialog is destroyed, as WM_DESTROY erases the state.
void Confirm(HWND dialog, BlackDetailState& state) {
  if (!CheckBlackDetailAreas(dialog, state)) return;
  const HRESULT saved = SaveBlackDetailState(dialog);
  if (PageParam* param = DialogParam(dialog)) param->Flags = saved == S_OK ? 1 : 0;
  EndDialog(dialog, IDOK);
}

// The halftone dialog gets a pointer to the thread's own entry, not a copy. That entry outlives
// the call because the inner dialog is modal and this one erases it only on WM_DESTROY.
void OpenHalftoneDialog(HWND dialog, BlackDetailState& state) {
  if (ResourceLibrary)
    DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(kHalftoneDialogTemplate), dialog,
                    HalftoneDialogProc, reinterpret_cast<LPARAM>(&state));
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kHalftoneButton)),
               TRUE);
}

// Flags that follow their check box.
struct ObjectFlag {
  int Id;
  SHORT BlackDetailState::*Flag;
};
// Check boxes listed here need no case in Command, which finds their field through the member
// pointer.
constexpr ObjectFlag kObjectFlags[] = {
    {kObjectText, &BlackDetailState::BlackObjectText},
    {kObjectFigure, &BlackDetailState::BlackObjectFigure},
    {kObjectMonoImage, &BlackDetailState::BlackObjectMonoImage},
    {kObjectColorImage, &BlackDetailState::BlackObjectColorImage},
};

void Command(HWND dialog, int id, int notification, BlackDetailState& state) {
  for (const LevelControls& level : kLevelControls) {
    if (id == level.Edit) {
      if (notification == EN_CHANGE) LevelEntry(dialog, level, state);
      return;
    }
  }
  // Level edits are handled above because their notifications are not clicks. Enter and Esc still
  // get through to IDOK and IDCANCEL: they arrive with a zero notification code, which is the
  // value of BN_CLICKED.
  if (notification != BN_CLICKED) return;
  switch (id) {
    case kMonochromeRadio:
      // The second test keeps a click on the radio already in force from redrawing the whole
      // dialog.
      if (ControlChecked(dialog, id) && state.Monochrome != 1) {
        state.Monochrome = 1;
        EnableWindow(GetDlgItem(dialog, kHalftoneButton), TRUE);
        ShowBlackDetail(dialog, state);
      }
      return;
    case kColorRadio:
      if (ControlChecked(dialog, id) && state.Monochrome != 0) {
        state.Monochrome = 0;
        EnableWindow(GetDlgItem(dialog, kHalftoneButton), FALSE);
        ShowBlackDetail(dialog, state);
      }
      return;
    case kHalftoneButton:
      OpenHalftoneDialog(dialog, state);
      return;
    case kMethodCmyK:
      if (ControlChecked(dialog, id) && state.BlackMethodCmyK != 1)
        SetMethod(state, &state.BlackMethodCmyK);
      return;
    case kMethodKOnly:
      if (ControlChecked(dialog, id) && state.BlackMethodKOnly != 1)
        SetMethod(state, &state.BlackMethodKOnly);
      return;
    case kMethodKOnlyAlt:
      if (ControlChecked(dialog, id) && state.BlackMethodKOnlyAlt != 1)
        SetMethod(state, &state.BlackMethodKOnlyAlt);
      return;
    case IDOK:
      Confirm(dialog, state);
      return;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return;
    default:
      break;
  }
  for (const ObjectFlag& object : kObjectFlags) {
    if (object.Id != id) continue;
    const SHORT checked = ControlChecked(dialog, id) ? 1 : 0;
    if (state.*object.Flag != checked) state.*object.Flag = checked;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (kNoBlackChecks[i] != id) continue;
    const SHORT checked = ControlChecked(dialog, id) ? 1 : 0;
    if (state.NoBlackAreaOn[i] != checked) {
      state.NoBlackAreaOn[i] = checked;
      // The area's controls follow the check box only when the flag really changes.
      EnableArea(dialog, kNoBlackControls[i], checked != 0);
    }
    return;
  }
}

}  // namespace
}  // namespace black_detail

INT_PTR CALLBACK BlackDetailDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace black_detail;
  switch (message) {
    case WM_INITDIALOG:
      InitBlackDetail(dialog, reinterpret_cast<PageParam*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // Controls can send notifications before WM_INITDIALOG has made the state; these are
      // dropped, while Cancel still closes the dialog.
      if (BlackDetailState* state = ThreadBlackDetailState(false))
        Command(dialog, LOWORD(wParam), HIWORD(wParam), *state);
      else if (LOWORD(wParam) == IDCANCEL)
        EndDialog(dialog, 0);
      return TRUE;
    case WM_HSCROLL:
      if (BlackDetailState* state = ThreadBlackDetailState(false))
        LevelScroll(dialog, reinterpret_cast<HWND>(lParam), *state);
      return TRUE;
    case WM_DESTROY:
      // Done here and not at EndDialog, which only marks the dialog for closing, so that handlers
      // still running keep a valid state.
      EraseBlackDetailState();
      return FALSE;
    default:
      return FALSE;
  }
}
