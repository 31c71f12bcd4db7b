// The list view's geometry: rows under the header, columns side by side, the scroll position,
// and the layout of the header and the scroll bars.
#include "controls/listview_internal.h"

#include <algorithm>

namespace winplat::controls::listview {

int Count(const View& v) { return static_cast<int>(v.rows.size()); }
DWORD StyleOf(const View& v) { return static_cast<DWORD>(GetWindowLongW(v.hwnd, GWL_STYLE)); }

int HeaderHeight(const View& v) {
  // The header's own bit: a list not shown yet still lays out its rows under it.
  if (!v.header || !(GetWindowLongW(v.header, GWL_STYLE) & WS_VISIBLE)) return 0;
  RECT r;
  GetWindowRect(v.header, &r);
  return r.bottom - r.top;
}

int TotalWidth(const View& v) {
  int width = 0;
  for (const auto& c : v.columns) width += c.width;
  return width;
}

int ColumnLeft(const View& v, int column) {
  int left = -v.scrollX;
  for (int i = 0; i < column && i < static_cast<int>(v.columns.size()); ++i)
    left += v.columns[static_cast<size_t>(i)].width;
  return left;
}

int CountPerPage(const View& v) {
  RECT client;
  GetClientRect(v.hwnd, &client);
  return std::max(0, static_cast<int>(client.bottom - HeaderHeight(v)) / v.rowHeight);
}

int TextWidth(const View& v, const std::u16string& text) {
  HDC dc = GetDC(v.hwnd);
  HGDIOBJ old = SelectObject(dc, FontOr(v.font));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(v.hwnd, dc);
  return size.cx;
}

RECT RowBounds(const View& v, int row) {
  const int top = HeaderHeight(v) + (row - v.top) * v.rowHeight;
  return {-v.scrollX, top, -v.scrollX + TotalWidth(v), top + v.rowHeight};
}

RECT CellRect(const View& v, int row, int column) {
  RECT r = RowBounds(v, row);
  r.left = ColumnLeft(v, column);
  r.right = r.left + v.columns[static_cast<size_t>(column)].width;
  return r;
}

bool ItemRect(const View& v, int row, int code, RECT& out) {
  if (row < 0 || row >= Count(v)) return false;
  const RECT bounds = RowBounds(v, row);
  // No image list: the icon takes no room and the label is the first column.
  RECT label = v.columns.empty() ? RECT{bounds.left, bounds.top, bounds.left, bounds.bottom}
                                 : CellRect(v, row, 0);
  switch (code) {
    case LVIR_BOUNDS: out = bounds; return true;
    case LVIR_ICON: out = {label.left, label.top, label.left, label.bottom}; return true;
    case LVIR_LABEL: out = label; return true;
    case LVIR_SELECTBOUNDS:
      out = (v.exStyle & LVS_EX_FULLROWSELECT) ? bounds : label;
      return true;
    default: return false;
  }
}

bool SubItemRect(const View& v, int row, int column, int code, RECT& out) {
  if (row < 0 || row >= Count(v) || column < 0) return false;
  // As on Windows, sub-item 0's bounds are the whole row's.
  if (column == 0) return ItemRect(v, row, code, out);
  if (column >= static_cast<int>(v.columns.size())) return false;
  const RECT cell = CellRect(v, row, column);
  switch (code) {
    case LVIR_BOUNDS:
    case LVIR_LABEL: out = cell; return true;
    case LVIR_ICON: out = {cell.left, cell.top, cell.left, cell.bottom}; return true;
    default: return false;
  }
}

int HitTest(const View& v, LVHITTESTINFO& info, bool subItems) {
  info.flags = 0;
  info.iItem = -1;
  info.iSubItem = -1;
  RECT client;
  GetClientRect(v.hwnd, &client);
  const POINT p = info.pt;
  if (p.y < HeaderHeight(v)) info.flags |= LVHT_ABOVE;
  if (p.y >= client.bottom) info.flags |= LVHT_BELOW;
  if (p.x < 0) info.flags |= LVHT_TOLEFT;
  if (p.x >= client.right) info.flags |= LVHT_TORIGHT;
  for (int c = 0; c < static_cast<int>(v.columns.size()); ++c) {
    const int left = ColumnLeft(v, c);
    if (p.x >= left && p.x < left + v.columns[static_cast<size_t>(c)].width) info.iSubItem = c;
  }
  if (info.flags) {
    if (!subItems) info.iSubItem = 0;
    return -1;
  }
  const int row = v.top + (p.y - HeaderHeight(v)) / v.rowHeight;
  const bool onRow = row < Count(v) && info.iSubItem >= 0;
  const bool onLabel = onRow && (info.iSubItem == 0 || subItems ||
                                 (v.exStyle & LVS_EX_FULLROWSELECT));
  if (!onLabel) {
    info.flags = LVHT_NOWHERE;
    if (!subItems) info.iSubItem = 0;
    return -1;
  }
  info.flags = LVHT_ONITEMLABEL;
  info.iItem = row;
  if (!subItems) info.iSubItem = 0;
  return row;
}

namespace {

void SetBars(View& v, bool vertical, bool horizontal) {
  const DWORD style = StyleOf(v);
  DWORD wanted = style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
  if (vertical) wanted |= WS_VSCROLL;
  if (horizontal) wanted |= WS_HSCROLL;
  if (wanted == style) return;
  SetWindowLongW(v.hwnd, GWL_STYLE, static_cast<LONG>(wanted));
  SetWindowPos(v.hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceHeader(View& v) {
  if (!v.header) return;
  RECT client;
  GetClientRect(v.hwnd, &client);
  const bool shown = !(StyleOf(v) & LVS_NOCOLUMNHEADER);
  RECT area{-v.scrollX, 0, client.right, client.bottom};
  WINDOWPOS pos{};
  HDLAYOUT layout{&area, &pos};
  SendMessageW(v.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  SetWindowPos(v.header, nullptr, pos.x, pos.y, pos.cx, pos.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

}  // namespace

void Layout(View& v) {
  if (v.layingOut) return;
  v.layingOut = true;
  const bool scrolls = !(StyleOf(v) & LVS_NOSCROLL);
  PlaceHeader(v);
  // A bar takes room from the client area, which may call for the other bar: settle it.
  for (int pass = 0; pass < 3; ++pass) {
    RECT client;
    GetClientRect(v.hwnd, &client);
    const int rowsHeight = Count(v) * v.rowHeight;
    const bool vertical = scrolls && rowsHeight > client.bottom - HeaderHeight(v);
    const bool horizontal = scrolls && TotalWidth(v) > client.right;
    const DWORD style = StyleOf(v);
    if (vertical == ((style & WS_VSCROLL) != 0) && horizontal == ((style & WS_HSCROLL) != 0))
      break;
    SetBars(v, vertical, horizontal);
  }
  RECT client;
  GetClientRect(v.hwnd, &client);
  v.top = std::max(0, std::min(v.top, Count(v) - std::max(1, CountPerPage(v))));
  v.scrollX = std::max(0, std::min(v.scrollX, TotalWidth(v) - static_cast<int>(client.right)));
  PlaceHeader(v);
  v.layingOut = false;
  RedrawWindow(v.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void ScrollTo(View& v, int top, int x) {
  if (top == v.top && x == v.scrollX) return;
  v.top = top;
  v.scrollX = x;
  Layout(v);
}

void SetFont(View& v, HFONT font) {
  v.font = font;
  HDC dc = GetDC(v.hwnd);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(v.hwnd, dc);
  v.rowHeight = std::max(static_cast<int>(tm.tmHeight) + 4, 16);
  if (v.header) SendMessageW(v.header, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  Layout(v);
}

}  // namespace winplat::controls::listview
