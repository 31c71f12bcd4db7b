// The "ComboBox" class: CBS_DROPDOWNLIST (a field showing the selection) and CBS_DROPDOWN (an
// edit field), with the list dropped down as a popup window owned by the combo box's
// top-level window. CBN_SELCHANGE comes only for a user's choice.
#include "controls/common.h"
#include "controls/controls_internal.h"
#include "controls/listbox_internal.h"

#include <algorithm>
#include <vector>

namespace winplat::controls {
namespace {

// Given to the edit as its child id; the WM_COMMAND handler knows the edit by its handle instead.
constexpr int kEditId = 1001;

// The items and the selection live in the list window, not here. The combo box asks it with LB_
// messages whenever it needs them.
struct ComboState {
  HWND list = nullptr;
  HWND edit = nullptr;  // CBS_DROPDOWN only
  HFONT font = nullptr;
  int droppedHeight = 100;  // the list's height: the template's height of the control
  bool dropped = false;
  bool focused = false;
  bool settingEdit = false;  // the edit's text is being set by the combo box itself
  int selectionAtDrop = -1;
};

// The low two style bits hold the kind as a number: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is 3,
// so a test for a single bit would mix them up.
UINT ComboKind(HWND hwnd) { return Style(hwnd) & 3; }
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

int FieldHeight(HFONT font) { return ListItemHeight(font) + 8; }

LRESULT ToList(ComboState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(s->list, message, wParam, lParam);
}

std::u16string SelectedText(ComboState* s) {
  const auto sel = static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0));
  if (sel < 0) return u"";
  // LB_GETTEXTLEN leaves out the terminating NUL, hence one more. No selection has already
  // returned the empty string above.
  std::vector<WCHAR> buffer(static_cast<size_t>(ToList(s, LB_GETTEXTLEN, sel, 0)) + 1);
  ToList(s, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

// Shows the selection: the edit's text of a drop-down, the field of a drop-down list.
void ShowSelection(HWND hwnd, ComboState* s) {
  if (s->edit) {
    // The edit sends its change notifications while SetWindowTextW runs. The flag keeps WM_COMMAND
    // from passing them on as the user's typing.
    s->settingEdit = true;
    SetWindowTextW(s->edit, SelectedText(s).c_str());
    SendMessageW(s->edit, EM_SETSEL, 0, -1);
    s->settingEdit = false;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void LayoutCombo(HWND hwnd, ComboState* s) {
  RECT r;
  GetWindowRect(hwnd, &r);
  // The control shrinks to one field whatever height it was created with; that height lives on in
  // droppedHeight for the list.
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, FieldHeight(s->font),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The edit fills the field left of the arrow, inside the sunken edge.
  RECT client;
  GetClientRect(hwnd, &client);
  // The edit ends where the arrow button begins: with a client width of 120 and a button of 17 it
  // is 98 wide from 3, so it reaches 101. The limits at 0 keep a tiny control from getting a
  // negative size.
  if (s->edit)
    MoveWindow(s->edit, 3, 3, std::max<LONG>(0, client.right - ButtonWidth() - 5),
               std::max<LONG>(0, client.bottom - 6), TRUE);
}

// WS_VSCROLL and WS_HSCROLL of a combo box are its list's: the field keeps no room for bars.
LRESULT CalcFrame(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the new window;
  // otherwise it points to a plain RECT.
  RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                   : reinterpret_cast<RECT*>(lParam);
  if (!r) return DefWindowProcW(hwnd, WM_NCCALCSIZE, wParam, lParam);
  // Kept before the default handling shrinks it. A window ending at 200 loses 17 to a bar and ends
  // at 183; adding the bar back gives 200, and the window's own edge is the limit.
  const RECT window = *r;
  const LRESULT result = DefWindowProcW(hwnd, WM_NCCALCSIZE, wParam, lParam);
  const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  if (style & WS_VSCROLL)
    r->right = std::min(window.right, r->right + GetSystemMetrics(SM_CXVSCROLL));
  if (style & WS_HSCROLL)
    r->bottom = std::min(window.bottom, r->bottom + GetSystemMetrics(SM_CYHSCROLL));
  return result;
}

void Drop(HWND hwnd, ComboState* s) {
  if (s->dropped) return;
  // Comes before the count is read, so a parent may fill the list in its answer and still get the
  // right height.
  Notify(hwnd, CBN_DROPDOWN);
  RECT r;
  GetWindowRect(hwnd, &r);
  const int count = static_cast<int>(ToList(s, LB_GETCOUNT, 0, 0));
  const int rowHeight = ListItemHeight(s->font);
  // Whole rows in the height the combo box was given below its field; the list scrolls
  // through the rest with its bar when the combo box has WS_VSCROLL.
  const int room = std::max(1, (s->droppedHeight - (r.bottom - r.top)) / rowHeight);
  // With a dropped height of 120, a field of 24 and rows of 16, there is room for 6 rows. Three
  // items take three rows, ten take six and scroll, and an empty list still shows one.
  const int rows = std::clamp(count, 1, room);
  // The bar style is removed and put back only if needed, since the number of items may have
  // changed since the last drop.
  const LONG listStyle = GetWindowLongW(s->list, GWL_STYLE) & ~WS_VSCROLL;
  const bool bar = (GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL) && count > rows;
  SetWindowLongW(s->list, GWL_STYLE, bar ? listStyle | WS_VSCROLL : listStyle);
  s->dropped = true;
  s->selectionAtDrop = static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0));
  // The two extra pixels are for the border above and below the rows. SWP_FRAMECHANGED makes the
  // new bar style take effect.
  SetWindowPos(s->list, HWND_TOPMOST, r.left, r.bottom, r.right - r.left, rows * rowHeight + 2,
               SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  // While open, the list receives the mouse even outside its own window.
  SetCapture(s->list);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void CloseUp(HWND hwnd, ComboState* s, bool ok) {
  if (!s->dropped) return;
  // Cleared before anything is sent or hidden, so a call that comes back here from a notification
  // or a focus change finds the list already closed and returns.
  s->dropped = false;
  if (ok) Notify(hwnd, CBN_SELENDOK);
  else Notify(hwnd, CBN_SELENDCANCEL);
  ShowWindow(s->list, SW_HIDE);
  // The capture may have gone to another window by now, and then it is not ours to release.
  if (GetCapture() == s->list) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, CBN_CLOSEUP);
}

// A selection the user made with the keys or in the list.
void UserChanged(HWND hwnd, ComboState* s) {
  // The field is brought up to date first, so a parent that reads the text on CBN_SELCHANGE gets
  // the new one.
  ShowSelection(hwnd, s);
  Notify(hwnd, CBN_SELCHANGE);
}

void PaintCombo(HWND hwnd, HDC dc, ComboState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  Fill(dc, r, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
  Edge3D(dc, r, true);
  // The click test in WM_LBUTTONDOWN and the answer to CB_GETCOMBOBOXINFO use the same measures; a
  // change here has to be made there too.
  const RECT button{r.right - 2 - ButtonWidth(), r.top + 2, r.right - 2, r.bottom - 2};
  Fill(dc, button, GetSysColor(COLOR_BTNFACE));
  Edge3D(dc, button, s->dropped);
  // The arrow: a triangle of rows narrowing downwards.
  const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
  const COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  // The rows are 7, 5, 3 and 1 pixels wide, each starting one pixel further right.
  for (int i = 0; i < 4; ++i) Fill(dc, {cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1}, ink);
  // The edit is a window of its own and paints the text itself.
  if (s->edit) return;
  RECT field{r.left + 3, r.top + 3, button.left - 1, r.bottom - 3};
  // The field is highlighted only while the list is closed.
  const bool highlight = s->focused && !s->dropped;
  if (highlight) Fill(dc, field, GetSysColor(COLOR_HIGHLIGHT));
  Text(dc, s->font, SelectedText(s), {field.left + 2, field.top, field.right, field.bottom},
       DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, enabled,
       highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
  if (highlight) FocusFrame(dc, field);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState* s = StateOf<ComboState>(hwnd);
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      s = Attach(hwnd, new ComboState());
      // Caught at creation, because LayoutCombo reduces the window to its field in WM_CREATE.
      s->droppedHeight = reinterpret_cast<const CREATESTRUCTW*>(lParam)->cy;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      HWND top = GetAncestor(hwnd, GA_ROOT);
      // Created without WS_VISIBLE, it stays hidden until Drop shows it. A popup is needed because
      // a child window would be cut off at its parent's edges.
      s->list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kComboListClass, u"",
                                WS_POPUP | WS_BORDER, 0, 0, cs->cx, 10, top, nullptr,
                                cs->hInstance, hwnd);
      // Returning -1 makes the creation of the combo box fail.
      if (!s->list) return -1;
      if (ComboKind(hwnd) == CBS_DROPDOWN) {
        s->edit = CreateWindowExW(0, WC_EDITW, u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                  10, 10, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)),
                                  cs->hInstance, nullptr);
      }

      LayoutCombo(hwnd, s);
      return 0;
    }
    case WM_DESTROY:
      // The list is owned by the top-level window, so it would outlive the combo box. The edit is
      // a child and goes with it.
      if (s->list) DestroyWindow(s->list);
      s->list = nullptr;
      return 0;
    case WM_NCDESTROY:
      Detach<ComboState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCCALCSIZE:
      return CalcFrame(hwnd, wParam, lParam);
    case WM_GETDLGCODE:
      // While the list is open Enter and Escape are for it; without DLGC_WANTALLKEYS a dialog
      // would take them for its default and cancel buttons.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      SendMessageW(s->list, WM_SETFONT, wParam, lParam);
      if (s->edit) SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
      // The field's height depends on the font, so the control is laid out again.
      LayoutCombo(hwnd, s);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, wParam != 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // PaintCombo fills the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
      return PaintControl(hwnd, [&](HDC dc) { PaintCombo(hwnd, dc, s); });
    case WM_SETFOCUS:
      s->focused = true;
      if (s->edit) {
        // Moving the focus on sends this window a WM_KILLFOCUS that names the edit; the handler
        // below ignores it, so the combo box still counts as focused.
        SetFocus(s->edit);
        SendMessageW(s->edit, EM_SETSEL, 0, -1);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wParam);
      // Focus that goes to the edit or the list has not left the combo box.
      if (to && (to == s->edit || to == s->list)) return 0;
      s->focused = false;
      CloseUp(hwnd, s, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    }
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == s->edit && s->edit && !s->settingEdit) {
        if (HIWORD(wParam) == EN_UPDATE) Notify(hwnd, CBN_EDITUPDATE);
        else if (HIWORD(wParam) == EN_CHANGE) Notify(hwnd, CBN_EDITCHANGE);
        else if (HIWORD(wParam) == EN_KILLFOCUS) {
          // The edit lost the focus. If it went outside the combo box, the same clean-up runs as
          // if the combo box itself had lost it.
          HWND focus = GetFocus();
          if (focus != hwnd && focus != s->list)
            SendMessageW(hwnd, WM_KILLFOCUS, reinterpret_cast<WPARAM>(focus), 0);
        } else if (HIWORD(wParam) == EN_SETFOCUS && !s->focused) {
          // A click in the edit gives it the focus without passing through WM_SETFOCUS above. The
          // test of focused prevents a second CBN_SETFOCUS when it did.
          s->focused = true;
          Notify(hwnd, CBN_SETFOCUS);
        }
      }
      return 0;
    case WM_LBUTTONDOWN: {
      if (!s->focused) SetFocus(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      const bool onButton = GET_X_LPARAM(lParam) >= r.right - 2 - ButtonWidth();
      // A click closes an open list. A closed one opens from anywhere on a drop-down list, but
      // only from the arrow when there is an edit.
      if (s->dropped) CloseUp(hwnd, s, true);
      else if (!s->edit || onButton) Drop(hwnd, s);
      return 0;
    }
    case WM_KEYDOWN: {
      const int count = static_cast<int>(ToList(s, LB_GETCOUNT, 0, 0));
      const int sel = static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0));
      // Keys without a meaning of their own here go to the open list, which reports back through
      // kComboListNotify.
      if (s->dropped) {
        if (wParam == VK_RETURN) CloseUp(hwnd, s, true);
        else if (wParam == VK_ESCAPE) CloseUp(hwnd, s, false);
        else if (wParam == VK_F4) CloseUp(hwnd, s, true);
        else SendMessageW(s->list, WM_KEYDOWN, wParam, lParam);
        return 0;
      }
      if (wParam == VK_F4) {
        Drop(hwnd, s);
        return 0;
      }
      int to = sel;
      // Movement stops at the ends: on the last of five items Down gives min(4, 5) = 4, which is
      // no change. With no selection (-1) both directions lead to item 0.
      if (wParam == VK_UP || wParam == VK_LEFT) to = std::max(0, sel - 1);
      else if (wParam == VK_DOWN || wParam == VK_RIGHT) to = std::min(count - 1, sel + 1);
      else if (wParam == VK_HOME) to = 0;
      else if (wParam == VK_END) to = count - 1;
      // An empty list or an unchanged item sends no CBN_SELCHANGE.
      if (count > 0 && to != sel) {
        ToList(s, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
        UserChanged(hwnd, s);
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // The open list scrolls; a closed combo box leaves the wheel to its parent.
      if (s->dropped) return ToList(s, message, wParam, lParam);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SYSKEYDOWN:
      // These arrive as system keys when Alt is held: Alt with Up or Down opens and closes the
      // list.
      if (wParam == VK_DOWN || wParam == VK_UP) {
        if (s->dropped) CloseUp(hwnd, s, true);
        else Drop(hwnd, s);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case kComboListNotify:
      if (wParam == kListSelChanged) UserChanged(hwnd, s);
      else if (wParam == kListChosen) CloseUp(hwnd, s, true);
      else if (wParam == kListCancelled) CloseUp(hwnd, s, false);
      return 0;
    case WM_SETTEXT:
      if (s->edit) {
        s->settingEdit = true;
        SetWindowTextW(s->edit, reinterpret_cast<LPCWSTR>(lParam));
        s->settingEdit = false;
        return TRUE;
      } else {
        // Without an edit, setting the text means selecting the item that has exactly this text;
        // -1 searches from the first item. No match returns CB_ERR and leaves the selection.
        const auto at = ToList(s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (at < 0) return CB_ERR;
        ToList(s, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        ShowSelection(hwnd, s);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (s->edit) return SendMessageW(s->edit, message, wParam, lParam);
      const std::u16string text = SelectedText(s);
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      if (!wParam || !lParam) return 0;
      // wParam counts the NUL: ten characters into a buffer of 5 copy 4 and end it. Zero was
      // turned away above, as wParam - 1 would wrap round.
      const size_t n = std::min<size_t>(text.size(), wParam - 1);
      std::copy_n(text.c_str(), n, reinterpret_cast<LPWSTR>(lParam));
      reinterpret_cast<LPWSTR>(lParam)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case CB_ADDSTRING: return ToList(s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return ToList(s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      const LRESULT result = ToList(s, LB_DELETESTRING, wParam, lParam);
      // The deleted item may have been the one the field shows.
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case CB_RESETCONTENT:
      ToList(s, LB_RESETCONTENT, 0, 0);
      if (s->edit) {
        s->settingEdit = true;
        SetWindowTextW(s->edit, u"");
        s->settingEdit = false;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return ToList(s, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return ToList(s, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
      const LRESULT result = ToList(s, LB_SETCURSEL, wParam, 0);
      // Shows the item but sends no CBN_SELCHANGE, as the program made the choice.
      ShowSelection(hwnd, s);
      return result;
    }
    case CB_GETLBTEXT: return ToList(s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(s, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return ToList(s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      const LRESULT result = ToList(s, LB_SELECTSTRING, wParam, lParam);
      // A failed search leaves the field and the edit's text alone.
      if (result >= 0) ShowSelection(hwnd, s);
      return result;
    }
    case CB_GETITEMDATA: return ToList(s, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return ToList(s, LB_SETITEMDATA, wParam, lParam);
    case CB_SHOWDROPDOWN:
      if (wParam) Drop(hwnd, s);
      else CloseUp(hwnd, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
      // The caller must set cbSize beforehand; any other size is refused with nothing written.
      if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
      RECT r;
      GetClientRect(hwnd, &r);
      info->rcButton = {r.right - 2 - ButtonWidth(), r.top + 2, r.right - 2, r.bottom - 2};
      info->rcItem = {r.left + 3, r.top + 3, info->rcButton.left - 1, r.bottom - 3};
      info->stateButton = s->dropped ? STATE_SYSTEM_PRESSED : 0;
      info->hwndCombo = hwnd;
      // Null for a drop-down list, which has no edit.
      info->hwndItem = s->edit;
      info->hwndList = s->list;
      return TRUE;
    }
    case CB_GETDROPPEDCONTROLRECT:
      if (lParam) {
        RECT r;
        GetWindowRect(hwnd, &r);
        // In screen coordinates, from the top of the field through the full dropped height. Drop
        // may open a shorter list, because it fits whole rows and the number of items.
        r.bottom = r.top + s->droppedHeight;
        *reinterpret_cast<RECT*>(lParam) = r;
      }
      return TRUE;
    case CB_LIMITTEXT:
      if (!s->edit) return CB_ERR;
      SendMessageW(s->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      return s->edit ? SendMessageW(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // The casts through short keep the sign: 0xFFFF becomes -1, which EM_SETSEL understands as
      // no selection or the end of the text, and not 65535.
      SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                   static_cast<short>(HIWORD(lParam)));
      return TRUE;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterComboBox() {
  RegisterControlClass(WC_COMBOBOXW, ComboProc, CS_DBLCLKS | CS_PARENTDC,
                       LoadCursorW(nullptr, IDC_ARROW), -1);
}

}  // namespace winplat::controls

BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
  // The work is done by the combo box's own procedure, which also turns down a null info.
  return SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
}
