// DefWindowProcW: the default handling of every message, and the non-client frame.
#include "user/gdi_calls.h"
#include "user/geometry.h"
#include "user/user_state.h"

#include <winplat/errors.h>

#include <algorithm>

namespace winplat::user {

RECT NonClientInsets(DWORD style, DWORD exStyle) {
  int frame = 0;
  if (style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) frame = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) frame += GetSystemMetrics(SM_CXBORDER);
  RECT insets{frame, frame, frame, frame};
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += GetSystemMetrics(SM_CYCAPTION);
  if (style & WS_VSCROLL) insets.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) insets.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return insets;
}

namespace {

struct Snapshot {
  DWORD style = 0;
  DWORD exStyle = 0;
  bool child = false;
  bool minimized = false;
  HWND parent = nullptr;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
};

bool Snap(HWND hwnd, Snapshot& s) {
  std::lock_guard lock(UserLock());
  auto window = FindWindowObject(hwnd);
  if (!window) return false;
  s.style = window->style;
  s.exStyle = window->exStyle;
  s.child = (window->style & WS_CHILD) != 0;
  s.minimized = window->minimized;
  auto parent = window->parent.lock();
  s.parent = parent ? parent->hwnd : nullptr;
  if (window->windowClass) {
    s.background = window->windowClass->background;
    s.cursor = window->windowClass->cursor;
    s.icon = window->windowClass->icon;
  }
  return true;
}

HBRUSH RealBrush(HBRUSH brush) {
  auto value = reinterpret_cast<uintptr_t>(brush);
  if (value > 0 && value <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(value - 1));
  return brush;
}

LRESULT HitTest(HWND hwnd, POINT screen) {
  RECT window, client;
  DWORD style;
  {
    std::lock_guard lock(UserLock());
    auto w = FindWindowObject(hwnd);
    if (!w) return HTNOWHERE;
    window = ScreenWindowRect(*w);
    client = ScreenClientRect(*w);
    style = w->style;
  }
  if (!Contains(window, screen)) return HTNOWHERE;
  if (Contains(client, screen)) return HTCLIENT;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    RECT insets = NonClientInsets(style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), 0);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const LONG top = window.top + insets.left;
    if (screen.y >= top && screen.y < top + caption) {
      if ((style & WS_SYSMENU) && screen.x >= window.right - insets.right - caption) return HTCLOSE;
      if ((style & WS_SYSMENU) && screen.x < window.left + insets.left + caption) return HTSYSMENU;
      return HTCAPTION;
    }
  }
  return HTBORDER;
}

// Runs the window menu at a screen point and carries out its choice.
void WindowMenu(HWND hwnd, POINT screen) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0,
                     hwnd, nullptr));
  if (command) SendMessageW(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(screen.x, screen.y));
}

void PaintFrame(HWND hwnd) {
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  Snapshot s;
  RECT window;
  std::u16string title;
  bool active;
  {
    std::lock_guard lock(UserLock());
    auto w = FindWindowObject(hwnd);
    if (!w) {
      ReleaseDC(hwnd, dc);
      return;
    }
    RECT r = w->windowRect;
    window = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    title = w->text;
    auto queue = w->queue.lock();
    active = queue && queue->active == hwnd;
  }
  Snap(hwnd, s);
  RECT insets = NonClientInsets(s.style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), s.exStyle);
  if (FillRect) {
    const int edge = insets.left;
    RECT sides[4] = {{0, 0, window.right, insets.left},
                     {0, window.bottom - edge, window.right, window.bottom},
                     {0, 0, edge, window.bottom},
                     {window.right - edge, 0, window.right, window.bottom}};
    HBRUSH frame = GetSysColorBrush((s.style & WS_CHILD) ? COLOR_WINDOWFRAME : COLOR_BTNFACE);
    for (RECT& side : sides) FillRect(dc, &side, frame);
    if ((s.style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) && !(s.style & WS_CHILD)) {
      HBRUSH dark = GetSysColorBrush(COLOR_3DDKSHADOW);
      RECT lines[4] = {{0, 0, window.right, 1},
                       {0, window.bottom - 1, window.right, window.bottom},
                       {0, 0, 1, window.bottom},
                       {window.right - 1, 0, window.right, window.bottom}};
      for (RECT& line : lines) FillRect(dc, &line, dark);
    }
    if ((s.style & WS_CAPTION) == WS_CAPTION) {
      const int caption = GetSystemMetrics(SM_CYCAPTION);
      RECT bar{edge, edge, window.right - edge, edge + caption};
      FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
      if (s.style & WS_SYSMENU) {
        RECT box{bar.right - caption + 3, bar.top + 3, bar.right - 3, bar.bottom - 3};
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        // The close box's cross.
        HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
        const int size = std::min(box.right - box.left, box.bottom - box.top) - 8;
        for (int i = 0; i < size; ++i) {
          RECT a{box.left + 4 + i, box.top + 4 + i, box.left + 6 + i, box.top + 5 + i};
          RECT b{box.left + 4 + i, box.top + 3 + size - i, box.left + 6 + i, box.top + 4 + size - i};
          FillRect(dc, &a, ink);
          FillRect(dc, &b, ink);
        }
        bar.right = box.left - 2;
      }
      if (DrawTextW && SetTextColor && SetBkMode && SelectObject) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        SetBkMode(dc, TRANSPARENT);
        bar.left += 6;
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &bar,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
      }
    }
  }
  ReleaseDC(hwnd, dc);
}

LRESULT CtlColor(UINT message, HDC dc) {
  const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  if (SetTextColor) SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (SetBkColor) SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace
}  // namespace winplat::user

using namespace winplat::user;

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Snapshot s;
  if (!Snap(hwnd, s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        std::lock_guard lock(UserLock());
        if (auto w = FindWindowObject(hwnd)) w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                       : reinterpret_cast<RECT*>(lParam);
      if (!r || s.minimized) return 0;
      RECT insets = NonClientInsets(s.style, s.exStyle);
      r->left += insets.left;
      r->top += insets.top;
      r->right = std::max(r->left, r->right - insets.right);
      r->bottom = std::max(r->top, r->bottom - insets.bottom);
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETTEXT: {
      {
        std::lock_guard lock(UserLock());
        if (auto w = FindWindowObject(hwnd))
          w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      }
      if ((s.style & WS_CAPTION) == WS_CAPTION) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (!out || wParam == 0) return 0;
      std::lock_guard lock(UserLock());
      auto w = FindWindowObject(hwnd);
      if (!w) return 0;
      size_t count = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(w->text.begin(), count, out);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(UserLock());
      auto w = FindWindowObject(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        default: break;
      }
      return 0;
    case WM_NCLBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (wParam == HTCLOSE) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (wParam == HTSYSMENU) WindowMenu(hwnd, p);
      return 0;
    }
    case WM_NCRBUTTONUP:
      if (wParam == HTCAPTION || wParam == HTSYSMENU)
        WindowMenu(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && !s.child) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_CONTEXTMENU:
      if (s.child && s.parent) return SendMessageW(s.parent, message, wParam, lParam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_NCACTIVATE:
      if (!s.child) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
      HBRUSH brush = message == WM_ICONERASEBKGND ? GetSysColorBrush(COLOR_DESKTOP)
                                                  : RealBrush(s.background);
      if (!brush || !FillRect) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (s.child && s.parent) {
        LRESULT r = SendMessageW(s.parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (s.child && s.parent && SendMessageW(s.parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        if (!s.cursor) return FALSE;
        SetCursor(s.cursor);
        return TRUE;
      }
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_SETFONT: {
      {
        std::lock_guard lock(UserLock());
        if (auto w = FindWindowObject(hwnd)) w->font = reinterpret_cast<HFONT>(wParam);
      }
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: {
      std::lock_guard lock(UserLock());
      auto w = FindWindowObject(hwnd);
      return w ? reinterpret_cast<LRESULT>(w->font) : 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return CtlColor(message, reinterpret_cast<HDC>(wParam));
    case WM_SETICON: {
      std::lock_guard lock(UserLock());
      auto w = FindWindowObject(hwnd);
      if (!w) return 0;
      HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: {
      std::lock_guard lock(UserLock());
      auto w = FindWindowObject(hwnd);
      if (!w) return 0;
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    }
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(s.icon);
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      if (!(pos->flags & SWP_NOMOVE)) {
        POINT origin{0, 0};
        MapWindowPoints(hwnd, s.parent, &origin, 1);
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
      }
      if (!(pos->flags & SWP_NOSIZE))
        SendMessageW(hwnd, WM_SIZE, s.minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                     MAKELPARAM(client.right, client.bottom));
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (s.child && s.parent) return SendMessageW(s.parent, message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}
