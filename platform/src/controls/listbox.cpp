// The "ListBox" class (single selection, LBS_NOTIFY, LBS_SORT) and the drop-down list of
// combo boxes, which reports the user's moves to its combo box instead of its parent.
#include "controls/common.h"
#include "controls/controls_internal.h"
#include "controls/listbox_internal.h"

#include <winplat/wide_crt.h>
#include <algorithm>
#include <cwctype>
#include <vector>

namespace winplat::controls {
namespace {

// One window procedure serves both the plain list and the dropped list of a combo box, told apart
// by whether the state's combo handle is set. The state lives from WM_NCCREATE to WM_NCDESTROY;
// painting and hit testing both count rows from its top index. Mouse and keyboard selections go
// through UserSelect, which notifies, while LB_SETCURSEL and LB_SELECTSTRING use SelectListItem,
// which does not. Presses and drags on the bar are sent to the window as WM_VSCROLL, so they end
// in ScrollTo like scroll requests from outside.
struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
};

// A selected index of -1 means no selection, and top is the index of the first row drawn. The
// tracking flag is set while the button is held after a press on the list, grab while the thumb is
// held; a press sets one or the other.
struct ListState {
  std::vector<Item> items;
  int selected = -1;
  int top = 0;
  bool focused = false;
  bool tracking = false;
  HFONT font = nullptr;
  HWND combo = nullptr;  // set for a combo box's drop-down list
  int grab = -1;         // the thumb is dragged, held this many pixels from its start
};

// Compares the first n characters; a string shorter than n does not match. With n 0 everything
// matches, so an empty prefix finds the first item tried.
bool SameNoCase(const std::u16string& a, const std::u16string& b, size_t n) {
  if (a.size() < n || b.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

int ListCount(const ListState* s) { return static_cast<int>(s->items.size()); }

int VisibleRows(HWND hwnd, const ListState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  // Counts whole rows only: a height of 100 with rows of 16 gives 6. At least 1, so that a page
  // step moves even in a tiny window.
  return std::max(1, static_cast<int>((r.bottom - r.top) / ListItemHeight(s->font)));
}

// Scrolls as little as it can: with 5 rows from top 0, item 7 gives top 3, showing 3 to 7. It does
// not repaint; callers invalidate.
void EnsureListVisible(HWND hwnd, ListState* s, int index) {
  if (index < 0) return;
  const int rows = VisibleRows(hwnd, s);
  if (index < s->top) s->top = index;
  if (index >= s->top + rows) s->top = index - rows + 1;
}

// Keeps the top row in the rows the items fill, the selection in view: after a resize, the
// rows a smaller list scrolled to no longer hold.
void FitTop(HWND hwnd, ListState* s) {
  // With 10 items and 8 rows, a top of 6 becomes 2. When the items fit, the difference is zero or
  // negative and the top becomes 0.
  s->top = std::max(0, std::min(s->top, ListCount(s) - VisibleRows(hwnd, s)));
  EnsureListVisible(hwnd, s, s->selected);
}

// Measured anew at each use, so there is no stored bar geometry to keep in step with the items or
// the size.
ListBar BarOf(HWND hwnd, const ListState* s) {
  return MeasureListBar(hwnd, ListCount(s), VisibleRows(hwnd, s), s->top);
}

// Scrolls to a top row, kept in the rows the items fill.
void ScrollTo(HWND hwnd, ListState* s, int top) {
  top = std::max(0, std::min(top, ListCount(s) - VisibleRows(hwnd, s)));
  if (top == s->top) return;
  s->top = top;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Cases may ask for a row out of range, since ScrollTo limits it.
void OnVScroll(HWND hwnd, ListState* s, int code, int pos) {
  const int page = VisibleRows(hwnd, s);
  switch (code) {
    case SB_LINEUP: ScrollTo(hwnd, s, s->top - 1); break;
    case SB_LINEDOWN: ScrollTo(hwnd, s, s->top + 1); break;
    case SB_PAGEUP: ScrollTo(hwnd, s, s->top - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, s, s->top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(hwnd, s, pos); break;
    case SB_TOP: ScrollTo(hwnd, s, 0); break;
    // The count lies past the last possible top; with 20 items and 6 rows ScrollTo cuts it to 14.
    case SB_BOTTOM: ScrollTo(hwnd, s, ListCount(s)); break;
    default: break;
  }
}

// Sends a message instead of calling OnVScroll, so a procedure that subclasses the window sees the
// bar's scrolling too.
void ScrollList(HWND hwnd, int code, int pos = 0) {
  SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

// A press at a screen point on the scroll bar: a step, or the thumb taken. False off the bar.
bool PressBar(HWND hwnd, ListState* s, POINT screen) {
  int grab = 0;
  const int part = ListBarPart(hwnd, BarOf(hwnd, s), screen, &grab);
  if (part < 0) return false;
  if (part == SB_THUMBTRACK) {
    // A grab of 0 or more makes the mouse messages go to DragThumb. The capture keeps them coming
    // when the mouse leaves the window.
    s->grab = grab;
    if (GetCapture() != hwnd) SetCapture(hwnd);  // a dropped list holds it already
  } else if (part != SB_ENDSCROLL) {
    // A step is sent and closed at once with SB_ENDSCROLL. If the part is itself SB_ENDSCROLL, the
    // press scrolls nothing but still counts as handled.
    ScrollList(hwnd, part);
    ScrollList(hwnd, SB_ENDSCROLL);
  }
  return true;
}

// The bar functions work in screen points. The signed macros matter under capture, when the mouse
// can be left of or above the window and its coordinates negative.
POINT ScreenOf(HWND hwnd, LPARAM clientPoint) {
  POINT p{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
  ClientToScreen(hwnd, &p);
  return p;
}

// The thumb follows the mouse; released, it stays.
void DragThumb(HWND hwnd, ListState* s, LPARAM clientPoint, bool release) {
  // Worked out before grab is cleared, because the row depends on where the thumb is held.
  const int top = ListBarDragTop(hwnd, BarOf(hwnd, s), ScreenOf(hwnd, clientPoint), s->grab);
  if (!release) {
    ScrollList(hwnd, SB_THUMBTRACK, top);
    return;
  }
  s->grab = -1;
  // A dropped list keeps the capture, which it needs to see presses outside itself.
  if (!s->combo && GetCapture() == hwnd) ReleaseCapture();
  ScrollList(hwnd, SB_THUMBPOSITION, top);
  ScrollList(hwnd, SB_ENDSCROLL);
}

// Finds from the item after `start` on, wrapping; a prefix or an exact match, case ignored.
int Find(const ListState* s, int start, const std::u16string& text, bool exact) {
  const int n = ListCount(s);
  if (n == 0) return LB_ERR;
  // An index out of range starts the search at the first item, as -1 does.
  if (start < -1 || start >= n) start = -1;
  // Running k up to n tries the start item last: with 4 items and start 2 the order is 3, 0, 1, 2.
  // A sole match is thus found again from itself.
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k) % n;
    const auto& t = s->items[static_cast<size_t>(i)].text;
    if (exact ? (t.size() == text.size() && SameNoCase(t, text, t.size()))
              : SameNoCase(t, text, text.size()))
      return i;
  }
  return LB_ERR;
}

// An index of -1 clears the selection and leaves the scroll position as it is.
void SelectListItem(HWND hwnd, ListState* s, int index) {
  s->selected = index;
  EnsureListVisible(hwnd, s, index);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// A selection the user made: LBN_SELCHANGE with LBS_NOTIFY, or the combo box told.
void UserSelect(HWND hwnd, ListState* s, int index) {
  // Dragging within one row, or a key pressed at the end of the list, sends no repeated
  // notification.
  if (index == s->selected) return;
  // Done before the notification, so a receiver that asks for the selection gets the new one.
  SelectListItem(hwnd, s, index);
  if (s->combo) SendMessageW(s->combo, kComboListNotify, kListSelChanged, 0);
  else if (GetWindowLongW(hwnd, GWL_STYLE) & LBS_NOTIFY) Notify(hwnd, LBN_SELCHANGE);
}

// Looks at y only; callers that care about x test it themselves. With top 3 and rows of 16, y 40
// is item 5.
int ItemAt(HWND hwnd, const ListState* s, int y) {
  // Needed before the division, which rounds towards zero: -5 / 16 is 0 and would give the top
  // row.
  if (y < 0) return -1;
  const int i = s->top + y / ListItemHeight(s->font);
  RECT r;
  GetClientRect(hwnd, &r);
  if (y >= r.bottom) return -1;
  return i < ListCount(s) ? i : -1;
}

void PaintList(HWND hwnd, HDC dc, ListState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, ParentBrush(s->combo ? s->combo : hwnd, dc, WM_CTLCOLORLISTBOX));
  const int h = ListItemHeight(s->font);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // Goes on while a row starts inside the window, so a partly visible last row is drawn although
  // VisibleRows does not count it.
  for (int i = s->top, y = r.top; i < ListCount(s) && y < r.bottom; ++i, y += h) {
    const RECT row{r.left, y, r.right, y + h};
    const bool selected = i == s->selected;
    if (selected) Fill(dc, row, GetSysColor(COLOR_HIGHLIGHT));
    Text(dc, s->font, s->items[static_cast<size_t>(i)].text,
         {row.left + 2, row.top, row.right - 2, row.bottom},
         DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, enabled,
         selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    if (selected && s->focused) FocusFrame(dc, row);
  }
  // Drawn after the rows, whose fill would otherwise cover it.
  if (s->combo) Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME));  // the dropped list's edge
  PaintListBar(hwnd, BarOf(hwnd, s));  // its thumb where the rows now are
}

// A sorted insert ignores the index. Otherwise a negative index appends and one beyond the count
// fails.
int Insert(HWND hwnd, ListState* s, int index, LPCWSTR text, bool sorted) {
  Item item{text ? text : u"", 0};
  if (sorted) {
    index = 0;
    // Passing over equal texts puts a new one after them: "b" added to "a", "B", "c" lands at 2.
    // This relies on the items being in order already.
    while (index < ListCount(s) &&
           _wcsicmp(s->items[static_cast<size_t>(index)].text.c_str(), item.text.c_str()) <= 0)
      ++index;
  } else if (index < 0 || index > ListCount(s)) {
    if (index > ListCount(s)) return LB_ERR;
    index = ListCount(s);
  }
  s->items.insert(s->items.begin() + index, std::move(item));
  // Keeps the same item selected: with 3 selected, an insert at 2 makes it 4. No selection stays
  // -1, as the index is never negative here.
  if (s->selected >= index) ++s->selected;
  InvalidateRect(hwnd, nullptr, TRUE);
  return index;
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListState* s = StateOf<ListState>(hwnd);
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (s) {
    if (auto done = FontedMessage(hwnd, message, wParam, lParam, s->font,
                                  [&](HDC dc) { PaintList(hwnd, dc, s); }))
      return *done;
  }
  // The count before the message acts; cases that change the items must count again.
  const int n = s ? ListCount(s) : 0;
  const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case WM_NCCREATE: {
      s = Attach(hwnd, new ListState());
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      WCHAR name[16] = {};
      GetClassNameW(hwnd, name, 16);
      // Only the drop-down class carries its combo box in the creation parameter; for a plain list
      // the parameter is not read.
      if (_wcsicmp(name, kComboListClass) == 0) s->combo = static_cast<HWND>(cs->lpCreateParams);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      Detach<ListState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      // A click on the dropped list must not take the activation away from the combo box's window.
      return s->combo ? MA_NOACTIVATE : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_NCPAINT:
      DefWindowProcW(hwnd, message, wParam, lParam);
      PaintListBar(hwnd, BarOf(hwnd, s));
      return 0;
    // Claiming the bar as HTVSCROLL makes presses on it arrive as non-client messages, apart from
    // the clicks on rows.
    case WM_NCHITTEST: {
      int grab = 0;
      if (ListBarPart(hwnd, BarOf(hwnd, s), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                      &grab) >= 0)
        return HTVSCROLL;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_NCLBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must scroll as well.
    case WM_NCLBUTTONDBLCLK:
      if (wParam != HTVSCROLL) return DefWindowProcW(hwnd, message, wParam, lParam);
      if (!s->combo && GetFocus() != hwnd) SetFocus(hwnd);
      PressBar(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_VSCROLL:
      OnVScroll(hwnd, s, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_MOUSEWHEEL: {
      // Three rows a notch, towards the top when turned away from the user.
      const int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
      // A turn of 240 is two notches, from top row 10 to 4. Less than a full notch divides to 0
      // and is ignored.
      if (notches) ScrollTo(hwnd, s, s->top - 3 * notches);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // However the capture is lost, the drag ends here; otherwise later mouse moves would still
      // scroll.
      s->grab = -1;
      return 0;
    case WM_SIZE:
      // A taller window shows more rows, so the old top may now leave blank space under the last
      // item.
      FitTop(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (GetWindowLongW(hwnd, GWL_STYLE) & LBS_NOTIFY) Notify(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (GetWindowLongW(hwnd, GWL_STYLE) & LBS_NOTIFY) Notify(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      if (s->combo) {
        // The dropped list holds the capture: a press on its bar comes as a client message.
        if (PressBar(hwnd, s, ScreenOf(hwnd, lParam))) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        // With the capture held, presses elsewhere on the screen arrive here too. One outside the
        // client area selects nothing and tells the combo box that the list was cancelled.
        if (!PtInRect(&r, {x, y})) {
          SendMessageW(s->combo, kComboListNotify, kListCancelled, 0);
          return 0;
        }
      } else {
        SetFocus(hwnd);
      }
      // Set even when the press hits no item, so dragging from blank space onto a row selects it.
      s->tracking = true;
      const int at = ItemAt(hwnd, s, y);
      if (at >= 0) UserSelect(hwnd, s, at);
      return 0;
    }
    case WM_MOUSEMOVE:
      // The thumb comes first, so dragging it never selects rows.
      if (s->grab >= 0) {
        DragThumb(hwnd, s, lParam, false);
        return 0;
      }
      if (s->tracking || (s->combo && IsWindowVisible(hwnd))) {
        const int at = ItemAt(hwnd, s, GET_Y_LPARAM(lParam));
        if (at >= 0 && s->tracking) UserSelect(hwnd, s, at);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (s->grab >= 0) {
        DragThumb(hwnd, s, lParam, true);
        return 0;
      }
      // Remembered because only a release that follows a press in this list chooses. The release
      // of the click that dropped the list finds it false.
      const bool was = s->tracking;
      s->tracking = false;
      if (s->combo && was) {
        const int at = ItemAt(hwnd, s, GET_Y_LPARAM(lParam));
        RECT r;
        GetClientRect(hwnd, &r);
        // ItemAt does not test x. A release beside the list sends no choice, though the selection
        // made while dragging stands.
        if (at >= 0 && GET_X_LPARAM(lParam) >= 0 && GET_X_LPARAM(lParam) < r.right)
          SendMessageW(s->combo, kComboListNotify, kListChosen, 0);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (s->combo) {
        PressBar(hwnd, s, ScreenOf(hwnd, lParam));  // quick presses on the arrows step on
        return 0;
      }
      if ((GetWindowLongW(hwnd, GWL_STYLE) & LBS_NOTIFY) &&
          ItemAt(hwnd, s, GET_Y_LPARAM(lParam)) >= 0)
        Notify(hwnd, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      // With nothing selected (-1), both Up and Down go to item 0; the limits hold the other moves
      // within the list.
      int to = s->selected;
      switch (wParam) {
        case VK_UP: to = std::max(0, s->selected - 1); break;
        case VK_DOWN: to = std::min(n - 1, s->selected + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_PRIOR: to = std::max(0, s->selected - VisibleRows(hwnd, s)); break;
        case VK_NEXT: to = std::min(n - 1, s->selected + VisibleRows(hwnd, s)); break;
        default: return 0;
      }
      // In an empty list End and Down would give -1, so no key does anything there.
      if (n > 0) UserSelect(hwnd, s, to);
      return 0;
    }
    case LB_ADDSTRING:
      return Insert(hwnd, s, -1, reinterpret_cast<LPCWSTR>(lParam),
                    (GetWindowLongW(hwnd, GWL_STYLE) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      // The given position is used even in a list with LBS_SORT.
      return Insert(hwnd, s, index, reinterpret_cast<LPCWSTR>(lParam), false);
    case LB_DELETESTRING:
      if (index < 0 || index >= n) return LB_ERR;
      s->items.erase(s->items.begin() + index);
      // Deleting the selected item leaves none selected; deleting one above it moves the index
      // down by one, so 3 becomes 2 and the same item stays selected.
      if (s->selected == index) s->selected = -1;
      else if (s->selected > index) --s->selected;
      // Keeps the top on an item that exists, or at 0 once the list is empty.
      s->top = std::max(0, std::min(s->top, ListCount(s) - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return ListCount(s);
    case LB_RESETCONTENT:
      s->items.clear();
      s->selected = -1;
      s->top = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT:
      return n;
    case LB_GETCURSEL:
      return s->selected;
    case LB_SETCURSEL:
      if (index < -1 || index >= n) {
        // An index out of range also clears the selection, besides returning the error.
        SelectListItem(hwnd, s, -1);
        return LB_ERR;
      }
      SelectListItem(hwnd, s, index);
      // Clearing with -1 returns LB_ERR too, though it succeeds.
      return index < 0 ? LB_ERR : index;
    case LB_GETSEL:
      return index < 0 || index >= n ? LB_ERR : (index == s->selected ? 1 : 0);
    case LB_GETTEXT:
      if (index < 0 || index >= n) return LB_ERR;
      // No buffer size is passed, so the caller must provide LB_GETTEXTLEN plus one characters. A
      // null buffer just gets the length back.
      if (lParam) {
        const auto& t = s->items[static_cast<size_t>(index)].text;
        std::copy(t.begin(), t.end(), reinterpret_cast<LPWSTR>(lParam));
        reinterpret_cast<LPWSTR>(lParam)[t.size()] = 0;
      }
      return static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size());
    case LB_GETTEXTLEN:
      if (index < 0 || index >= n) return LB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size());
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return Find(s, index, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"",
                  message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      const int at = Find(s, index, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"", false);
      // A failed search keeps the old selection.
      if (at >= 0) SelectListItem(hwnd, s, at);
      return at;
    }
    case LB_GETITEMDATA:
      if (index < 0 || index >= n) return LB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(index)].data);
    case LB_SETITEMDATA:
      if (index < 0 || index >= n) return LB_ERR;
      s->items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (index < 0 || (index >= n && n > 0)) return LB_ERR;
      s->top = index;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETITEMHEIGHT:
      return ListItemHeight(s->font);
    // Rows are placed relative to the top one, so those scrolled off have negative positions: with
    // top 3 and rows of 16, item 1 spans -32 to -16.
    case LB_GETITEMRECT: {
      if (index < 0 || index >= n || !lParam) return LB_ERR;
      RECT r;
      GetClientRect(hwnd, &r);
      const int h = ListItemHeight(s->font);
      *reinterpret_cast<RECT*>(lParam) = {r.left, (index - s->top) * h, r.right,
                                          (index - s->top + 1) * h};
      return 1;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int ListItemHeight(HFONT font) {
  // A memory DC lets the height be measured without a window.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Never 0, because callers divide by it.
  return std::max<int>(1, tm.tmHeight);
}

// Both classes share ListProc, which tells them apart by class name at creation. CS_SAVEBITS suits
// the dropped list, which covers other windows only briefly.
void RegisterListBox() {
  RegisterControlClass(WC_LISTBOXW, ListProc, CS_DBLCLKS | CS_PARENTDC,
                       LoadCursorW(nullptr, IDC_ARROW), -1);
  RegisterControlClass(kComboListClass, ListProc, CS_DBLCLKS | CS_SAVEBITS,
                       LoadCursorW(nullptr, IDC_ARROW), -1);
}

}  // namespace winplat::controls
