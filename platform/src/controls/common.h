// What the standard controls share: their state behind the window's first extra bytes,
// notifications to the parent, the parent's colours, and a few plain drawing helpers.
#pragma once

#include <winplat/controls.h>
#include <winplat/gdi.h>

#include <optional>
#include <string>

namespace winplat::controls {

// The window's style bits.
inline DWORD Style(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

template <typename State>
State* StateOf(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
}

// Makes a control's state at WM_NCCREATE and frees it at WM_NCDESTROY.
template <typename State>
State* Attach(HWND hwnd, State* state) {
  SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
  return state;
}
template <typename State>
void Detach(HWND hwnd) {
  delete StateOf<State>(hwnd);
  SetWindowLongPtrW(hwnd, 0, 0);
}

// WM_PAINT: paint(dc) between BeginPaint and EndPaint.
template <typename PaintFn>
LRESULT PaintControl(HWND hwnd, PaintFn paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) paint(dc);
  EndPaint(hwnd, &ps);
  return 0;
}

// The client area's place in the window (window coordinates: the non-client strips drawn
// around it).
inline RECT ClientInWindow(HWND hwnd) {
  RECT window, client;
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  const int x = origin.x - window.left, y = origin.y - window.top;
  return {x, y, x + client.right, y + client.bottom};
}

// WM_SETFONT: keeps the font and redraws when lParam asks.
inline LRESULT KeepFont(HWND hwnd, HFONT& font, WPARAM wParam, LPARAM lParam) {
  font = reinterpret_cast<HFONT>(wParam);
  if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// What a control that draws itself answers as every such control does: no background erase
// (the paint covers it) and WM_PAINT through paint(dc). The answer, or none for a message the
// control handles itself.
template <typename PaintFn>
std::optional<LRESULT> DrawnMessage(HWND hwnd, UINT message, PaintFn paint) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) return PaintControl(hwnd, paint);
  return std::nullopt;
}

// DrawnMessage's answers, and WM_SETFONT/WM_GETFONT with the font kept in `font`.
template <typename PaintFn>
std::optional<LRESULT> FontedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     HFONT& font, PaintFn paint) {
  if (message == WM_SETFONT) return KeepFont(hwnd, font, wParam, lParam);
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(font);
  return DrawnMessage(hwnd, message, paint);
}

// The whole life of a plain drawn control's state: made at WM_NCCREATE, freed at WM_NCDESTROY
// (messages before the one and after the other go to DefWindowProcW), a repaint when the
// control is enabled or disabled, and DrawnMessage's answers.
template <typename State, typename PaintFn>
std::optional<LRESULT> StatefulDrawnMessage(HWND hwnd, UINT message, WPARAM wParam,
                                            LPARAM lParam, PaintFn paint) {
  switch (message) {
    case WM_NCCREATE:
      Attach(hwnd, new State());
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      Detach<State>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
  }
  if (!StateOf<State>(hwnd)) return DefWindowProcW(hwnd, message, wParam, lParam);
  return DrawnMessage(hwnd, message, paint);
}

// WM_COMMAND(id, code) to the parent.
void Notify(HWND control, WORD code);

// The brush the parent answers WM_CTLCOLOR* with (its text colours set in dc).
HBRUSH ParentBrush(HWND control, HDC dc, UINT message);

HFONT FontOr(HFONT font);
std::u16string TextOf(HWND hwnd);

// A raised (or sunken) 3D border of two pixels inside rect.
void Edge3D(HDC dc, const RECT& rect, bool sunken);
// A one-pixel frame in a colour.
void Frame(HDC dc, const RECT& rect, COLORREF colour);
void Fill(HDC dc, const RECT& rect, COLORREF colour);
// A dotted focus rectangle.
void FocusFrame(HDC dc, const RECT& rect);
// Text in the control's font, grey when disabled, background left as it is.
void Text(HDC dc, HFONT font, const std::u16string& text, RECT rect, UINT format, bool enabled,
          COLORREF colour = GetSysColor(COLOR_BTNTEXT));

// Registers a system class with a pointer of state in its window extra bytes.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style, HCURSOR cursor,
                          int background);

}  // namespace winplat::controls
