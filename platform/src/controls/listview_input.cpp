// The list view's selection and what the user does to it: clicks (with Ctrl and Shift),
// double and right clicks, keys, the wheel; each change told to the parent in Windows' order.
#include "controls/listview_internal.h"

#include <algorithm>

namespace winplat::controls::listview {

LRESULT NotifyParent(const View& v, NMHDR& header, UINT code) {
  header.hwndFrom = v.hwnd;
  header.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(v.hwnd, GWLP_ID));
  header.code = code;
  HWND parent = GetParent(v.hwnd);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT NotifyItem(const View& v, UINT code, int item, UINT newState, UINT oldState,
                   UINT changed) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  if (item >= 0 && item < Count(v)) nm.lParam = v.rows[static_cast<size_t>(item)].param;
  return NotifyParent(v, nm.hdr, code);
}

int FocusedItem(const View& v) {
  for (int i = 0; i < Count(v); ++i)
    if (v.rows[static_cast<size_t>(i)].state & LVIS_FOCUSED) return i;
  return -1;
}

namespace {

void InvalidateRow(const View& v, int row) {
  RECT r = RowBounds(v, row);
  RECT client;
  GetClientRect(v.hwnd, &client);
  r.left = 0;
  r.right = client.right;
  InvalidateRect(v.hwnd, &r, TRUE);
}

// One item's change, asked and told; nothing else changes with it.
bool ChangeOne(View& v, int item, UINT state, UINT mask) {
  if (item < 0 || item >= Count(v)) return false;
  const UINT old = v.rows[static_cast<size_t>(item)].state;
  const UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  if (NotifyItem(v, LVN_ITEMCHANGING, item, now, old, LVIF_STATE)) return false;
  if (item >= Count(v)) return false;  // the handler deleted it
  v.rows[static_cast<size_t>(item)].state = now;
  NotifyItem(v, LVN_ITEMCHANGED, item, now, old, LVIF_STATE);
  InvalidateRow(v, item);
  return true;
}

bool SingleSelection(const View& v) { return (StyleOf(v) & LVS_SINGLESEL) != 0; }

}  // namespace

void EnsureVisible(View& v, int item) {
  if (item < 0 || item >= Count(v)) return;
  const int page = std::max(1, CountPerPage(v));
  int top = v.top;
  if (item < top) top = item;
  else if (item >= top + page) top = item - page + 1;
  ScrollTo(v, top, v.scrollX);
}

bool SetState(View& v, int item, UINT state, UINT mask) {
  if (item < 0 || item >= Count(v)) return false;
  // Focus, and with LVS_SINGLESEL the selection, leave the other item first.
  UINT leave = 0;
  if ((mask & state & LVIS_FOCUSED)) leave |= LVIS_FOCUSED;
  if ((mask & state & LVIS_SELECTED) && SingleSelection(v)) leave |= LVIS_SELECTED;
  if (leave)
    for (int i = 0; i < Count(v); ++i)
      if (i != item && (v.rows[static_cast<size_t>(i)].state & leave)) ChangeOne(v, i, 0, leave);
  return ChangeOne(v, item, state, mask);
}

void SetStateOfAll(View& v, UINT state, UINT mask) {
  if (SingleSelection(v) && (mask & state & LVIS_SELECTED)) {
    mask &= ~static_cast<UINT>(LVIS_SELECTED);  // one selected item at most
  }
  if (mask & state & LVIS_FOCUSED) mask &= ~static_cast<UINT>(LVIS_FOCUSED);
  for (int i = 0; i < Count(v); ++i) ChangeOne(v, i, state, mask);
}

void SelectOnly(View& v, int item) {
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  for (int i = 0; i < Count(v); ++i) {
    if (i == item) continue;
    UINT drop = LVIS_SELECTED;
    if (item >= 0) drop |= LVIS_FOCUSED;
    if (v.rows[static_cast<size_t>(i)].state & drop) ChangeOne(v, i, 0, drop);
  }
  if (item >= 0) {
    ChangeOne(v, item, both, both);
    v.anchor = item;
  }
}

namespace {

// Rows first..last selected, the others not (unless `keep`), focus on `focus`.
void SelectRange(View& v, int first, int last, int focus, bool keep) {
  if (first > last) std::swap(first, last);
  for (int i = 0; i < Count(v); ++i) {
    const bool in = i >= first && i <= last;
    if (i == focus) continue;
    if (in) ChangeOne(v, i, LVIS_SELECTED, LVIS_SELECTED | (v.rows[static_cast<size_t>(i)].state & LVIS_FOCUSED));
    else if (!keep) ChangeOne(v, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    else ChangeOne(v, i, 0, LVIS_FOCUSED);
  }
  ChangeOne(v, focus, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

UINT KeyFlags(WPARAM keys) {
  UINT flags = 0;
  if (keys & MK_CONTROL) flags |= LVKF_CONTROL;
  if (keys & MK_SHIFT) flags |= LVKF_SHIFT;
  if (GetKeyState(VK_MENU) & 0x8000) flags |= LVKF_ALT;
  return flags;
}

LRESULT NotifyActivate(View& v, UINT code) {
  LVHITTESTINFO hit{};
  hit.pt = v.pressPoint;
  HitTest(v, hit, true);
  NMITEMACTIVATE nm{};
  nm.iItem = hit.iItem;
  nm.iSubItem = hit.iSubItem;
  nm.ptAction = v.pressPoint;
  nm.uKeyFlags = KeyFlags(v.pressKeys);
  if (hit.iItem >= 0) {
    nm.lParam = v.rows[static_cast<size_t>(hit.iItem)].param;
    nm.uNewState = nm.uOldState = v.rows[static_cast<size_t>(hit.iItem)].state;
  }
  return NotifyParent(v, nm.hdr, code);
}

// The selection a press of the left button (or the right) makes.
void PressSelect(View& v, POINT at, WPARAM keys, bool right) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int item = HitTest(v, hit, false);
  const bool multi = !SingleSelection(v);
  if (item < 0) {
    if (!(multi && (keys & (MK_CONTROL | MK_SHIFT)))) SelectOnly(v, -1);
    return;
  }
  if (right) {
    // A right click keeps a selection that holds the item.
    if (!(v.rows[static_cast<size_t>(item)].state & LVIS_SELECTED)) SelectOnly(v, item);
    else SetState(v, item, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  if (multi && (keys & MK_SHIFT)) {
    SelectRange(v, v.anchor >= 0 ? v.anchor : item, item, item, (keys & MK_CONTROL) != 0);
  } else if (multi && (keys & MK_CONTROL)) {
    const bool selected = v.rows[static_cast<size_t>(item)].state & LVIS_SELECTED;
    SetState(v, item, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED,
             LVIS_SELECTED | LVIS_FOCUSED);
    v.anchor = item;
  } else {
    SelectOnly(v, item);
  }
}

}  // namespace

LRESULT OnMouse(View& v, UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (v.dragBar >= 0) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
      POINT screen = at;
      ClientToScreen(v.hwnd, &screen);
      OnThumbDrag(v, screen, message == WM_LBUTTONUP);
    }
    return 0;
  }
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      const bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
      if (GetFocus() != v.hwnd) SetFocus(v.hwnd);
      v.pressPoint = at;
      v.pressKeys = static_cast<UINT>(wParam);
      PressSelect(v, at, wParam, right);
      if (message == WM_LBUTTONDBLCLK) {
        NotifyActivate(v, NM_DBLCLK);
        return 0;
      }
      (right ? v.rightPressed : v.leftPressed) = true;
      SetCapture(v.hwnd);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      bool& pressed = message == WM_LBUTTONUP ? v.leftPressed : v.rightPressed;
      if (!pressed) return 0;
      pressed = false;
      if (GetCapture() == v.hwnd) ReleaseCapture();
      if (message == WM_LBUTTONUP) {
        NotifyActivate(v, NM_CLICK);
      } else if (!NotifyActivate(v, NM_RCLICK)) {
        POINT screen = at;
        ClientToScreen(v.hwnd, &screen);
        SendMessageW(v.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(v.hwnd),
                     MAKELPARAM(screen.x, screen.y));
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<short>(HIWORD(wParam));
      const int lines = -delta / 120 * 3;
      if (lines) ScrollTo(v, v.top + lines, v.scrollX);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT OnKey(View& v, WPARAM key) {
  NMLVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(key);
  NotifyParent(v, nm.hdr, LVN_KEYDOWN);
  const int n = Count(v);
  if (key == VK_RETURN) {
    NMHDR hdr{};
    NotifyParent(v, hdr, NM_RETURN);
    return 0;
  }
  if (n == 0) return 0;
  const int focus = FocusedItem(v);
  const int page = std::max(1, CountPerPage(v));
  int to;
  switch (key) {
    case VK_UP: to = focus < 0 ? 0 : std::max(0, focus - 1); break;
    case VK_DOWN: to = focus < 0 ? 0 : std::min(n - 1, focus + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = std::max(0, (focus < 0 ? 0 : focus) - page); break;
    case VK_NEXT: to = std::min(n - 1, (focus < 0 ? 0 : focus) + page); break;
    case VK_SPACE:
      if (focus >= 0 && (GetKeyState(VK_CONTROL) & 0x8000) && !SingleSelection(v)) {
        const bool selected = v.rows[static_cast<size_t>(focus)].state & LVIS_SELECTED;
        SetState(v, focus, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      } else if (focus >= 0) {
        SetState(v, focus, LVIS_SELECTED, LVIS_SELECTED);
      }
      return 0;
    case VK_LEFT: ScrollTo(v, v.top, std::max(0, v.scrollX - 8)); return 0;
    case VK_RIGHT: ScrollTo(v, v.top, v.scrollX + 8); return 0;
    default: return 0;
  }
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) && !SingleSelection(v);
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) && !SingleSelection(v);
  if (shift) SelectRange(v, v.anchor >= 0 ? v.anchor : to, to, to, false);
  else if (control) SetState(v, to, LVIS_FOCUSED, LVIS_FOCUSED);
  else SelectOnly(v, to);
  EnsureVisible(v, to);
  return 0;
}

}  // namespace winplat::controls::listview
