// Keyboard navigation of dialogs: IsDialogMessageW with Tab, the arrows within groups, Enter
// and Escape; the tab and group order; the default push button following the focus.
#include "user/dialogs/dialog_internal.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>
#include <winplat/controls.h>

#include <vector>

namespace winplat::user::dialogs {
namespace {

// Turns keyboard messages into focus moves and button commands. IsDialogMessageW asks the focused
// control through WM_GETDLGCODE which keys it keeps, then either picks a target with
// GetNextDlgTabItem or GetNextDlgGroupItem and passes it to DlgSetFocus, or sends WM_COMMAND for
// Enter and Escape. DlgSetFocus records the focus in the shared DialogState and calls
// UpdateDefaultButton, which restyles the push buttons and stores the shown default there. The
// sibling order of the child windows serves as both tab and group order.
std::vector<HWND> Children(HWND dialog) {
  std::vector<HWND> list;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) list.push_back(c);
  return list;
}

DWORD StyleOf(HWND c) { return static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE)); }
// A control's own visible and enabled bits, whatever its dialog's state.
bool Usable(HWND c) { return (StyleOf(c) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The direct child of `dialog` that holds `control` (itself when it is one).
HWND ChildOfDialog(HWND dialog, HWND control) {
  while (control && GetParent(control) != dialog) control = GetParent(control);
  return control;
}

// Passing the message lets a control answer for that one key; a null msg asks for its general
// code.
UINT CodeOf(HWND c, MSG* msg) {
  return static_cast<UINT>(SendMessageW(c, WM_GETDLGCODE, msg ? msg->wParam : 0,
                                        reinterpret_cast<LPARAM>(msg)));
}

bool IsPushButton(UINT code) { return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

// A click of a button by the dialog manager: WM_COMMAND(id, BN_CLICKED) to the dialog, unless
// the button exists and is disabled.
void ClickCommand(HWND dialog, int id) {
  // With no such control the command still goes out, with a null handle, so Escape reports
  // IDCANCEL even to a dialog that has no Cancel button.
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

void UpdateDefaultButton(HWND dialog, HWND focus) {
  const auto state = StateOf(dialog);
  HWND target = nullptr;
  // A focused push button outranks the DM_SETDEFID one. With neither, target stays null and the
  // loop below takes the default look off the buttons that have it.
  if (focus && GetParent(focus) == dialog && IsPushButton(CodeOf(focus, nullptr))) {
    target = focus;
  } else if (state && state->defId) {
    target = GetDlgItem(dialog, state->defId);
  }
  for (HWND c : Children(dialog)) {
    const UINT code = CodeOf(c, nullptr);
    if (!IsPushButton(code)) continue;
    // Comparing the present look with the wanted one limits BM_SETSTYLE, which also redraws, to
    // the buttons that change.
    const bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
    if (isDefault != (c == target))
      SendMessageW(c, BM_SETSTYLE, c == target ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  if (state) state->shownDefault = target;
}

void DlgSetFocus(HWND dialog, HWND control) {
  // The range 0 to -1 selects the whole text, so typing replaces it.
  if (CodeOf(control, nullptr) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  if (const auto state = StateOf(dialog)) state->savedFocus = control;
  UpdateDefaultButton(dialog, control);
}

}  // namespace winplat::user::dialogs

using namespace winplat::user::dialogs;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const auto list = Children(dialog);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  HWND from = ChildOfDialog(dialog, control);
  int start = previous ? 0 : n - 1;  // so that the first step lands on the first (last) item
  for (int i = 0; i < n; ++i)
    if (list[i] == from) start = i;
  const int step = previous ? -1 : 1;
  // Counting up to n tries the starting item last, so a lone tab stop is returned as its own
  // successor.
  for (int k = 1; k <= n; ++k) {
    // % keeps the sign of its left side, hence the added n: with 3 items, going back from 0 gives
    // -1, then 2.
    HWND c = list[((start + step * k) % n + n) % n];
    if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) return c;
  }
  return from;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const auto list = Children(dialog);
  const int n = static_cast<int>(list.size());
  HWND from = ChildOfDialog(dialog, control);
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == from) at = i;
  // A null control, or one outside the dialog, has no group to search.
  if (at < 0) return n ? list[0] : nullptr;
  // The group: from the WS_GROUP item at or before `at` to the item before the next WS_GROUP.
  int first = at;
  while (first > 0 && !(StyleOf(list[first]) & WS_GROUP)) --first;
  // With no WS_GROUP on any child, the group is the whole list.
  int last = at;
  while (last + 1 < n && !(StyleOf(list[last + 1]) & WS_GROUP)) ++last;
  const int size = last - first + 1;
  const int step = previous ? -1 : 1;
  for (int k = 1; k < size; ++k) {
    // Wraps within the group: for items 2 to 4, a forward step from 4 gives (4 - 2 + 1) % 3 = 0,
    // which is item 2.
    HWND c = list[first + ((at - first + step * k) % size + size) % size];
    if (Usable(c)) return c;
  }
  return from;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  // FALSE leaves messages for other windows to the caller's own loop.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  // The focus can also move without DlgSetFocus, by a click or the program's own SetFocus, so the
  // default look is caught up here before the message is handled.
  if (const auto state = StateOf(dialog)) {
    HWND focus = GetFocus();
    if (focus && GetParent(focus) == dialog && state->shownDefault != focus &&
        (IsPushButton(CodeOf(focus, nullptr)) || state->shownDefault))
      UpdateDefaultButton(dialog, focus);
  }
  if (msg->message == WM_KEYDOWN) {
    HWND focus = GetFocus();
    const UINT code = focus ? CodeOf(focus, msg) : 0;
    if (!(code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS))) {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (msg->wParam) {
        case VK_TAB:
          // This break only leaves the switch; the key then reaches the control through the
          // dispatch at the end.
          if (code & DLGC_WANTTAB) break;
          if (HWND next = GetNextDlgTabItem(dialog, focus, shift)) DlgSetFocus(dialog, next);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, focus, back);
          // When the search comes back to the focused item, a radio button is not clicked again,
          // yet the key still counts as handled.
          if (next && next != focus) {
            DlgSetFocus(dialog, next);
            if (CodeOf(next, nullptr) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          if (focus && GetParent(focus) == dialog && IsPushButton(code)) {
            ClickCommand(dialog, GetDlgCtrlID(focus));
            return TRUE;
          }
          const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
          // DC_HASDEFID in the high word marks the low word as a real id; without it Enter acts as
          // IDOK.
          ClickCommand(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          return TRUE;
        }
        case VK_ESCAPE:
          ClickCommand(dialog, IDCANCEL);
          return TRUE;
        default:
          break;
      }
    }
  }
  // Messages not consumed above are dispatched here, so after TRUE the caller must not dispatch
  // them again.
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}
