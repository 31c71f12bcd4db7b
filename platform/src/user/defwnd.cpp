// DefWindowProcW: the default handling of every message, and the non-client frame.
#include "user/geometry.h"
#include "user/user_state.h"

#include <winplat/errors.h>
#include <winplat/gdi.h>
#include <winplat/gdi_icons.h>
#include <winplat/gdi_text.h>

#include <algorithm>

namespace winplat::user {

// Supplies the default answer to window messages and draws and hit-tests the frame around the
// client area. The frame sizes computed here feed both WM_NCCALCSIZE, which carves the client area
// out of the window, and the caption layout, which painting and hit-testing share so that a box is
// hit where it is drawn. A press on the frame becomes WM_SYSCOMMAND, and that in turn becomes
// WM_CLOSE or ShowWindow, so a program can step in at either stage. Window data is copied or
// changed under the lock, which is let go before drawing or sending messages.
RECT NonClientInsets(DWORD style, DWORD exStyle) {
  int frame = 0;
  // The widest frame wins and the others are not added. WS_CAPTION contains WS_DLGFRAME, so a
  // captioned window without a sizing border gets the dialog frame.
  if (style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) frame = GetSystemMetrics(SM_CXBORDER);
  // The edge styles, unlike the frame styles, add to the width on all four sides.
  if (exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) frame += GetSystemMetrics(SM_CXBORDER);
  // With a frame of 4, a client edge of 2 and a caption of 22, the insets become 6 on the left,
  // right and bottom and 28 on top.
  RECT insets{frame, frame, frame, frame};
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; testing for either alone would give a plain
  // bordered window a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += GetSystemMetrics(SM_CYCAPTION);
  if (style & WS_VSCROLL) insets.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) insets.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return insets;
}

namespace {

// A copy of the window's fields that can be used after the lock is released. It does not follow
// later changes, so code that must see or change the live window looks it up again.
struct WindowSnapshot {
  DWORD style = 0;
  DWORD exStyle = 0;
  bool child = false;
  bool minimized = false;
  HWND parent = nullptr;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;  // the window's own (WM_SETICON), small or else big; else the class's
};

// Returns false and leaves the snapshot at its defaults when the window is gone. The parent is
// held weakly, so a dead parent reads as null, the same as none.
bool Snap(HWND hwnd, WindowSnapshot& s) {
  Locked locked;
  auto window = FindWindowObject(locked, hwnd);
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
  // The fallbacks run from the small icon to the big one to the class icon, so this is null only
  // when all three are.
  s.smallIcon = window->iconSmall ? window->iconSmall : window->iconBig ? window->iconBig : s.icon;
  return true;
}

// The caption bar and its boxes in window coordinates. Close sits at the right; maximise and
// minimise side by side before it, both shown when the style asks for either, the other one
// disabled, as Windows shows them. A minimised window is its caption bar alone.
struct Caption {
  bool shown = false;
  RECT bar{};
  bool close = false;
  bool minMax = false;
  bool minEnabled = false;
  bool maxEnabled = false;
  RECT closeBox{}, maxBox{}, minBox{};
};

// Lays the boxes out from right to left. With width 200, frame 4 and bar height 22, the bar runs
// from 4 to 196, a box is 16 wide, close takes 177 to 193, maximise 159 to 175 and minimise 143 to
// 159. Boxes that are not shown keep empty rectangles, so callers check the flags first.
Caption CaptionOf(DWORD style, DWORD exStyle, LONG width, LONG height) {
  Caption c;
  if ((style & WS_CAPTION) != WS_CAPTION) return c;
  const RECT insets = NonClientInsets(style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), exStyle);
  const LONG edge = insets.left;
  // A low window cuts the bar to what is left inside the frame. At 6 pixels or less the 3-pixel
  // margins leave no room for a box, and no caption is shown.
  const LONG barHeight = std::min<LONG>(GetSystemMetrics(SM_CYCAPTION), height - 2 * edge);
  if (barHeight <= 6) return c;
  c.shown = true;
  c.bar = RECT{edge, edge, width - edge, edge + barHeight};
  if (!(style & WS_SYSMENU)) return c;
  const LONG size = barHeight - 6;
  const LONG top = c.bar.top + 3;
  c.close = true;
  c.closeBox = RECT{c.bar.right - 3 - size, top, c.bar.right - 3, top + size};
  // A tool window keeps its close box but gets neither of the other two.
  c.minMax = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && !(exStyle & WS_EX_TOOLWINDOW);
  if (!c.minMax) return c;
  c.minEnabled = (style & WS_MINIMIZEBOX) != 0;
  c.maxEnabled = (style & WS_MAXIMIZEBOX) != 0;
  c.maxBox = RECT{c.closeBox.left - 2 - size, top, c.closeBox.left - 2, top + size};
  c.minBox = RECT{c.maxBox.left - size, top, c.maxBox.left, top + size};
  return c;
}

// Whether the point (window coordinates) lies on the box's columns, anywhere down the bar.
bool OnBox(const Caption& c, const RECT& box, POINT p) {
  return p.x >= box.left && p.x < box.right && p.y >= c.bar.top && p.y < c.bar.bottom;
}

// A class background may be a system colour index plus one instead of a brush handle: 6 stands for
// index 5. Such small values are turned into the real brush; null stays null, which tells the
// erase code not to paint.
HBRUSH RealBrush(HBRUSH brush) {
  auto value = reinterpret_cast<uintptr_t>(brush);
  if (value > 0 && value <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(value - 1));
  return brush;
}

// Goes from the outside in: outside the window, the client area, the caption boxes, the menu
// square, the rest of the caption, then the border. Both rectangles are read under one lock, so
// they belong to the same moment.
LRESULT HitTest(HWND hwnd, POINT screen) {
  RECT window, client;
  DWORD style, exStyle;
  bool minimized;
  {
    Locked locked;
    auto w = FindWindowObject(locked, hwnd);
    if (!w) return HTNOWHERE;
    window = ScreenWindowRect(locked, *w);
    client = ScreenClientRect(locked, *w);
    style = w->style;
    exStyle = w->exStyle;
    minimized = w->minimized;
  }
  if (!Contains(window, screen)) return HTNOWHERE;
  if (Contains(client, screen)) return HTCLIENT;
  const Caption c =
      CaptionOf(style, exStyle, window.right - window.left, window.bottom - window.top);
  // The caption layout is relative to the window's corner, so the screen point is shifted to
  // match.
  const POINT p{screen.x - window.left, screen.y - window.top};
  if (c.shown && Contains(c.bar, p)) {
    if (c.close && OnBox(c, c.closeBox, p)) return HTCLOSE;
    if (c.minMax && OnBox(c, c.maxBox, p)) return HTMAXBUTTON;
    if (c.minMax && OnBox(c, c.minBox, p)) return HTMINBUTTON;
    // The menu area is a square at the left end of the bar, as wide as the bar is high: a bar from
    // 4 with height 22 answers for x below 26.
    if ((style & WS_SYSMENU) && p.x < c.bar.left + (c.bar.bottom - c.bar.top)) return HTSYSMENU;
    return HTCAPTION;
  }
  // The edge of a minimised window counts as caption, so a double click there restores it as well.
  return minimized ? HTCAPTION : HTBORDER;
}

// Runs the window menu at a screen point and carries out its choice.
void WindowMenu(HWND hwnd, POINT screen) {
  // A window without a system menu has nothing to run.
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  // What the window can do as it is now.
  const bool minimized = IsIconic(hwnd) != FALSE, maximized = IsZoomed(hwnd) != FALSE;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  auto able = [](bool can) { return static_cast<UINT>(MF_BYCOMMAND | (can ? MF_ENABLED : MF_GRAYED)); };
  EnableMenuItem(menu, SC_RESTORE, able(minimized || maximized));
  EnableMenuItem(menu, SC_MINIMIZE, able(!minimized && (style & WS_MINIMIZEBOX)));
  EnableMenuItem(menu, SC_MAXIMIZE, able(!maximized && (style & WS_MAXIMIZEBOX)));
  // TPM_RETURNCMD makes the call return the chosen id instead of posting a command; zero means the
  // menu was dismissed.
  UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0,
                     hwnd, nullptr));
  // Sent through the window's own procedure, so that it can handle or refuse the command before
  // the default does.
  if (command) SendMessageW(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(screen.x, screen.y));
}

enum class BoxGlyph { Close, Minimize, Maximize, Restore };

void Fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, HBRUSH brush) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

// A window's outline: a two-pixel top (its caption) and one-pixel sides.
void WindowOutline(HDC dc, LONG left, LONG top, LONG right, LONG bottom, HBRUSH ink) {
  Fill(dc, left, top, right, top + 2, ink);
  Fill(dc, left, bottom - 1, right, bottom, ink);
  Fill(dc, left, top, left + 1, bottom, ink);
  Fill(dc, right - 1, top, right, bottom, ink);
}

// One caption box: the face, a raised edge and its glyph, grey when the box is disabled.
void DrawCaptionBox(HDC dc, const RECT& box, BoxGlyph glyph, bool enabled) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT), dark = GetSysColorBrush(COLOR_BTNSHADOW);
  Fill(dc, box.left, box.top, box.right, box.top + 1, light);
  Fill(dc, box.left, box.top, box.left + 1, box.bottom, light);
  // The dark edges are drawn after the light ones, so they own the two corners where both meet.
  Fill(dc, box.left, box.bottom - 1, box.right, box.bottom, dark);
  Fill(dc, box.right - 1, box.top, box.right, box.bottom, dark);
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const LONG l = box.left, t = box.top, r = box.right, b = box.bottom;
  switch (glyph) {
    case BoxGlyph::Close: {
      // The cross is two diagonals of steps two pixels wide and one high. A 16-pixel box gives
      // size 8: one runs down rows 4 to 11, the other up from 11 to 4. A box of 8 or less draws no
      // cross.
      const int size = std::min(r - l, b - t) - 8;
      for (int i = 0; i < size; ++i) {
        Fill(dc, l + 4 + i, t + 4 + i, l + 6 + i, t + 5 + i, ink);
        Fill(dc, l + 4 + i, t + 3 + size - i, l + 6 + i, t + 4 + size - i, ink);
      }
      break;
    }
    case BoxGlyph::Minimize:
      Fill(dc, l + 4, b - 6, r - 6, b - 4, ink);
      break;
    case BoxGlyph::Maximize:
      WindowOutline(dc, l + 4, t + 3, r - 4, b - 4, ink);
      break;
    case BoxGlyph::Restore:
      // A window behind another, the front one whole.
      WindowOutline(dc, l + 6, t + 3, r - 4, b - 7, ink);
      // Blanks the part of the rear outline that the front window covers, so it must come between
      // the two outlines.
      Fill(dc, l + 4, t + 6, r - 6, b - 4, GetSysColorBrush(COLOR_BTNFACE));
      WindowOutline(dc, l + 4, t + 6, r - 6, b - 4, ink);
      break;
  }
}

// Draws in window coordinates, with 0,0 at the window's outer corner, on a DC that covers the
// frame too. Title, size and active state are copied under the lock, and drawing starts after its
// release.
void PaintFrame(HWND hwnd) {
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  WindowSnapshot s;
  RECT window{};
  std::u16string title;
  bool active = false, maximized = false, found;
  {
    Locked locked;
    auto w = FindWindowObject(locked, hwnd);
    found = w != nullptr;
    if (found) {
      RECT r = w->windowRect;
      window = RECT{0, 0, r.right - r.left, r.bottom - r.top};
      title = w->text;
      auto queue = w->queue.lock();
      // Active here means active in the window's own thread queue, so the state is per thread.
      active = queue && queue->active == hwnd;
      maximized = (w->style & WS_MAXIMIZE) != 0;
    }
  }
  if (!found) {
    // The DC was taken before the lookup, so this early way out must give it back too.
    ReleaseDC(hwnd, dc);
    return;
  }
  Snap(hwnd, s);
  RECT insets = NonClientInsets(s.style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), s.exStyle);
  const int edge = insets.left;
  // The top strip is as deep as the frame and caption together; the caption bar is painted over it
  // afterwards.
  RECT sides[4] = {{0, 0, window.right, insets.left},
                   {0, window.bottom - edge, window.right, window.bottom},
                   {0, 0, edge, window.bottom},
                   {window.right - edge, 0, window.right, window.bottom}};
  HBRUSH frame = GetSysColorBrush((s.style & WS_CHILD) ? COLOR_WINDOWFRAME : COLOR_BTNFACE);
  for (RECT& side : sides) FillRect(dc, &side, frame);
  // Top-level windows with a frame get a one-pixel dark line on the outermost edge, drawn over the
  // strips just filled.
  if ((s.style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) && !(s.style & WS_CHILD)) {
    HBRUSH dark = GetSysColorBrush(COLOR_3DDKSHADOW);
    RECT lines[4] = {{0, 0, window.right, 1},
                     {0, window.bottom - 1, window.right, window.bottom},
                     {0, 0, 1, window.bottom},
                     {window.right - 1, 0, window.right, window.bottom}};
    for (RECT& line : lines) FillRect(dc, &line, dark);
  }
  const Caption c = CaptionOf(s.style, s.exStyle, window.right, window.bottom);
  if (c.shown) {
    // This copy shrinks as boxes and icon take their space, and what is left becomes the title's
    // rectangle. The layout in c stays unchanged for placing the icon.
    RECT bar = c.bar;
    FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    if (c.close) {
      DrawCaptionBox(dc, c.closeBox, BoxGlyph::Close, true);
      bar.right = c.closeBox.left - 2;
    }
    if (c.minMax) {
      DrawCaptionBox(dc, c.maxBox, maximized ? BoxGlyph::Restore : BoxGlyph::Maximize,
                     c.maxEnabled);
      // A minimised window shows the restore glyph here and has the box enabled even without
      // WS_MINIMIZEBOX, because a press on it then restores the window.
      DrawCaptionBox(dc, c.minBox, s.minimized ? BoxGlyph::Restore : BoxGlyph::Minimize,
                     c.minEnabled || s.minimized);
      bar.right = c.minBox.left - 2;
    }
    bar.left += 6;
    // A minimised window shows its icon before its title, as Windows shows one.
    if (s.minimized && s.smallIcon) {
      const int icon = GetSystemMetrics(SM_CXSMICON);
      // Centres the icon in the bar: a 16-pixel icon in a bar of 22 starts 3 pixels down.
      const LONG top = bar.top + (bar.bottom - bar.top - icon) / 2;
      DrawIconEx(dc, c.bar.left + 3, top, s.smallIcon, icon, icon, 0, nullptr, DI_NORMAL);
      bar.left = c.bar.left + 3 + icon + 4;
    }
    // In a narrow window the boxes can use up the bar, and then no title is drawn.
    if (bar.right > bar.left) {
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      SetBkMode(dc, TRANSPARENT);
      // DT_NOPREFIX keeps an ampersand in the title as a character, and a title too long for the
      // space ends in an ellipsis.
      DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &bar,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      // The old font goes back before the DC is released.
      if (old) SelectObject(dc, old);
    }
  }
  ReleaseDC(hwnd, dc);
}

// Edit fields and lists get the window colour, other controls the button face. The text background
// and the returned brush use the same colour, so text leaves no patches. The brush is a system
// one, which the receiver must not delete.
LRESULT CtlColor(UINT message, HDC dc) {
  const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace
}  // namespace winplat::user

using namespace winplat::user;

// Works from a snapshot taken as the message arrives. Cases that read or change live text, font or
// icons look the window up again under the lock, since it may be gone by then.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowSnapshot s;
  if (!Snap(hwnd, s)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The name can be null or an ordinal in place of a pointer, so only a real string is copied.
      // Returning TRUE lets creation go on.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        Locked locked;
        if (auto w = FindWindowObject(locked, hwnd)) w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // A nonzero wParam brings a parameter block whose first rectangle is the new window;
      // otherwise lParam is the rectangle itself. Either way it is turned into the client area in
      // place.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                       : reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      if (s.minimized) {
        // A minimised window is its caption bar alone: no client area.
        r->right = r->left;
        r->bottom = r->top;
        return 0;
      }
      RECT insets = NonClientInsets(s.style, s.exStyle);
      r->left += insets.left;
      r->top += insets.top;
      // Keeps a small window's client area from turning inside out: 5 pixels wide with insets of 4
      // gives left 4 and right 4, not 1.
      r->right = std::max(r->left, r->right - insets.right);
      r->bottom = std::max(r->top, r->bottom - insets.bottom);
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETTEXT: {
      {
        Locked locked;
        if (auto w = FindWindowObject(locked, hwnd))
          w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      }
      // Only a captioned window shows its text in the frame, so only that one needs repainting.
      // The lock is already released at this point.
      if ((s.style & WS_CAPTION) == WS_CAPTION) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      // A size of zero must stop here, because the subtraction below would wrap round to a huge
      // count.
      if (!out || wParam == 0) return 0;
      Locked locked;
      auto w = FindWindowObject(locked, hwnd);
      if (!w) return 0;
      // The size counts the terminator: with room for 5, a text of 6 units gives 4 and the
      // terminator, and 4 is returned.
      size_t count = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(w->text.begin(), count, out);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
      Locked locked;
      auto w = FindWindowObject(locked, hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by the system itself, so they are masked
      // off: 0xF032 is still SC_MAXIMIZE, 0xF030.
      switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE and not straight to DestroyWindow, so the program can ask the user
        // or refuse.
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        default: break;
      }
      return 0;
    case WM_NCLBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const bool maximized = (s.style & WS_MAXIMIZE) != 0;
      switch (wParam) {
        case HTCLOSE: SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam); break;
        case HTMINBUTTON:
          // Matches the restore glyph that PaintFrame draws in this box when the window is
          // minimised.
          if (s.minimized) SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
          else if (s.style & WS_MINIMIZEBOX) SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
          break;
        case HTMAXBUTTON:
          // A disabled maximise box is hit like an enabled one, so the style is checked here. A
          // minimised window is sent SC_MAXIMIZE even when its style still has WS_MAXIMIZE.
          if (s.style & WS_MAXIMIZEBOX)
            SendMessageW(hwnd, WM_SYSCOMMAND, maximized && !s.minimized ? SC_RESTORE : SC_MAXIMIZE,
                         lParam);
          break;
        case HTSYSMENU: WindowMenu(hwnd, p); break;
        default: break;
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      // A double click on the bar restores a minimised window and maximises or restores one
      // with a maximise box.
      if (wParam == HTCAPTION && s.minimized)
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
      else if (wParam == HTCAPTION && (s.style & WS_MAXIMIZEBOX))
        SendMessageW(hwnd, WM_SYSCOMMAND, (s.style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE,
                     lParam);
      return 0;
    case WM_NCRBUTTONUP:
      if (wParam == HTCAPTION || wParam == HTSYSMENU)
        WindowMenu(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes only a window that is not a child; in a child the key has no default effect
      // here.
      if (wParam == VK_F4 && !s.child) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_CONTEXTMENU:
      // An unhandled request climbs from child to parent until a procedure takes it or a window
      // that is not a child is reached.
      if (s.child && s.parent) return SendMessageW(s.parent, message, wParam, lParam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the window as painted; without it WM_PAINT would keep
      // coming back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_NCACTIVATE:
      // Activation changes the caption colours, so the frame is redrawn. TRUE lets the change go
      // ahead.
      if (!s.child) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
      HBRUSH brush = message == WM_ICONERASEBKGND ? GetSysColorBrush(COLOR_DESKTOP)
                                                  : RealBrush(s.background);
      // Zero reports that the background has not been erased.
      if (!brush) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_ACTIVATE:
      // The high word is set for a minimised window, which must not take the keyboard focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (s.child && s.parent) {
        // The parent is asked first, and any nonzero answer from it stands.
        LRESULT r = SendMessageW(s.parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      // A parent that returns nonzero has set the cursor, and the child must not replace it.
      if (s.child && s.parent && SendMessageW(s.parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        // Without a class cursor the choice is left to the program.
        if (!s.cursor) return FALSE;
        SetCursor(s.cursor);
        return TRUE;
      }
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_SETFONT: {
      {
        Locked locked;
        // Only the handle is stored; the font stays with whoever made it and must outlive its use
        // here.
        if (auto w = FindWindowObject(locked, hwnd)) w->font = reinterpret_cast<HFONT>(wParam);
      }
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: {
      Locked locked;
      auto w = FindWindowObject(locked, hwnd);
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
      Locked locked;
      auto w = FindWindowObject(locked, hwnd);
      if (!w) return 0;
      // Any type other than ICON_BIG uses the small slot. The old handle is returned, so the
      // caller can free it.
      HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: {
      Locked locked;
      auto w = FindWindowObject(locked, hwnd);
      if (!w) return 0;
      // Gives only icons set on the window itself, without the fallbacks the snapshot's small icon
      // has.
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    }
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(s.icon);
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      // WM_MOVE and WM_SIZE come only from this default, so a procedure that keeps
      // WM_WINDOWPOSCHANGED to itself gets neither from here. The position sent is that of the
      // client area, not of the outer window.
      if (!(pos->flags & SWP_NOMOVE)) {
        POINT origin{0, 0};
        MapWindowPoints(hwnd, s.parent, &origin, 1);
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
      }
      // Minimised is tested first, since such a window can still carry WS_MAXIMIZE.
      if (!(pos->flags & SWP_NOSIZE))
        SendMessageW(hwnd, WM_SIZE,
                     s.minimized                 ? SIZE_MINIMIZED
                     : (s.style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED
                                                 : SIZE_RESTORED,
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
