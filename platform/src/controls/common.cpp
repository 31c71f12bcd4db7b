// Helpers shared by the standard controls.
#include "controls/common.h"

#include "gdi/surface.h"

#include <vector>

namespace winplat::controls {

void Notify(HWND control, WORD code) {
  SendMessageW(GetParent(control), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetWindowLongPtrW(control, GWLP_ID)), code),
               reinterpret_cast<LPARAM>(control));
}

HBRUSH ParentBrush(HWND control, HDC dc, UINT message) {
  HWND parent = GetParent(control);
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(
                              parent, message, reinterpret_cast<WPARAM>(dc),
                              reinterpret_cast<LPARAM>(control)))
                        : nullptr;
  if (!brush) brush = reinterpret_cast<HBRUSH>(
      DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(control)));
  if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
  return brush;
}

HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(winplat::gdi::DefaultGuiFont()); }

std::u16string TextOf(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::vector<WCHAR> buffer(static_cast<size_t>(n) + 1);
  GetWindowTextW(hwnd, buffer.data(), n + 1);
  return std::u16string(buffer.data());
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  Fill(dc, {r.left, r.top, r.right, r.top + 1}, colour);
  Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
  Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
  Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

void Edge3D(HDC dc, const RECT& r, bool sunken) {
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  const COLORREF faceLight = GetSysColor(COLOR_3DLIGHT);
  const COLORREF topLeft = sunken ? shadow : light;
  const COLORREF bottomRight = sunken ? light : dark;
  Fill(dc, {r.left, r.top, r.right, r.top + 1}, topLeft);
  Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
  Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  const RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  const COLORREF innerTopLeft = sunken ? dark : faceLight;
  const COLORREF innerBottomRight = sunken ? faceLight : shadow;
  Fill(dc, {in.left, in.top, in.right, in.top + 1}, innerTopLeft);
  Fill(dc, {in.left, in.top, in.left + 1, in.bottom}, innerTopLeft);
  Fill(dc, {in.left, in.bottom - 1, in.right, in.bottom}, innerBottomRight);
  Fill(dc, {in.right - 1, in.top, in.right, in.bottom}, innerBottomRight);
}

void FocusFrame(HDC dc, const RECT& r) {
  for (int x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, 0);
    SetPixel(dc, x, r.bottom - 1, 0);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, 0);
    SetPixel(dc, r.right - 1, y, 0);
  }
}

void Text(HDC dc, HFONT font, const std::u16string& text, RECT rect, UINT format, bool enabled,
          COLORREF colour) {
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  const int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF previous;
  if (enabled) {
    previous = SetTextColor(dc, colour);
  } else {
    previous = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shifted = rect;
    OffsetRect(&shifted, 1, 1);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  SetTextColor(dc, previous);
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style, HCURSOR cursor,
                          int background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = cursor;
  wc.hbrBackground = background >= 0
                         ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1))
                         : nullptr;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace winplat::controls
