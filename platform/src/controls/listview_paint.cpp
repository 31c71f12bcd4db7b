// The list view's pictures: the rows and their cells in the list's colours and font, grid
// lines, the selection (grey while the list has no focus, with LVS_SHOWSELALWAYS), and its
// scroll bars in the non-client area with their arrows, track and thumb.
#include "controls/listview_internal.h"

#include <algorithm>

namespace winplat::controls::listview {
namespace {

constexpr int kPadding = 6;  // text from a cell's left and right edges

COLORREF Real(COLORREF colour, int fallback) {
  return colour == CLR_NONE || colour == CLR_DEFAULT ? GetSysColor(fallback) : colour;
}

UINT Align(const View& v, int column) {
  if (column == 0) return DT_LEFT;  // the leftmost column is always left-aligned
  switch (v.columns[static_cast<size_t>(column)].fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_CENTER: return DT_CENTER;
    case LVCFMT_RIGHT: return DT_RIGHT;
    default: return DT_LEFT;
  }
}

}  // namespace

void Paint(View& v, HDC dc) {
  RECT client;
  GetClientRect(v.hwnd, &client);
  const int headerHeight = HeaderHeight(v);
  const RECT view{0, headerHeight, client.right, client.bottom};
  Fill(dc, view, Real(v.background, COLOR_WINDOW));
  const DWORD style = StyleOf(v);
  const bool enabled = IsWindowEnabled(v.hwnd) != FALSE;
  const bool showSelection = v.focused || (style & LVS_SHOWSELALWAYS);
  const COLORREF selectionFill = GetSysColor(v.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  const COLORREF selectionText = GetSysColor(v.focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  const int columns = static_cast<int>(v.columns.size());
  for (int row = v.top; row < Count(v); ++row) {
    const RECT bounds = RowBounds(v, row);
    if (bounds.top >= client.bottom) break;
    const Row& item = v.rows[static_cast<size_t>(row)];
    const bool selected = showSelection && (item.state & LVIS_SELECTED);
    RECT selection{};
    ItemRect(v, row, LVIR_SELECTBOUNDS, selection);
    if (v.textBackground != CLR_NONE) Fill(dc, bounds, Real(v.textBackground, COLOR_WINDOW));
    if (selected) Fill(dc, selection, selectionFill);
    for (int c = 0; c < columns; ++c) {
      const RECT cell = CellRect(v, row, c);
      if (cell.right <= 0 || cell.left >= client.right || cell.right <= cell.left) continue;
      const size_t sub = static_cast<size_t>(v.columns[static_cast<size_t>(c)].subItem);
      if (sub >= item.texts.size() || item.texts[sub].empty()) continue;
      const bool inSelection = selected && cell.left >= selection.left && cell.right <= selection.right;
      Text(dc, v.font, item.texts[sub],
           {cell.left + kPadding, cell.top, cell.right - kPadding, cell.bottom},
           Align(v, c) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, enabled,
           inSelection ? selectionText : Real(v.textColour, COLOR_WINDOWTEXT));
    }
    if (v.focused && (item.state & LVIS_FOCUSED)) FocusFrame(dc, selection);
  }
  if (v.exStyle & LVS_EX_GRIDLINES) {
    const COLORREF grid = GetSysColor(COLOR_BTNFACE);
    for (int y = headerHeight + v.rowHeight - 1; y < client.bottom; y += v.rowHeight)
      Fill(dc, {0, y, client.right, y + 1}, grid);
    for (int c = 0; c < columns; ++c) {
      const int x = ColumnLeft(v, c) + v.columns[static_cast<size_t>(c)].width - 1;
      if (x >= 0 && x < client.right) Fill(dc, {x, headerHeight, x + 1, client.bottom}, grid);
    }
  }
}

namespace {

struct Bar {
  bool shown = false;
  RECT rect{};      // in window coordinates
  int length = 0;   // along the bar
  int arrow = 0;    // each arrow box's length
  int total = 0, page = 0, pos = 0;
  int thumbStart = 0, thumbLength = 0;
};

Bar BarOf(const View& v, int which) {
  Bar b;
  const DWORD style = StyleOf(v);
  const RECT c = ClientInWindow(v.hwnd);
  RECT client;
  GetClientRect(v.hwnd, &client);
  if (which == SB_VERT) {
    b.shown = (style & WS_VSCROLL) != 0;
    b.rect = {c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    b.length = c.bottom - c.top;
    b.arrow = GetSystemMetrics(SM_CXVSCROLL);
    b.total = Count(v);
    b.page = std::max(1, CountPerPage(v));
    b.pos = v.top;
  } else {
    b.shown = (style & WS_HSCROLL) != 0;
    b.rect = {c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    b.length = c.right - c.left;
    b.arrow = GetSystemMetrics(SM_CYHSCROLL);
    b.total = TotalWidth(v);
    b.page = std::max(1, static_cast<int>(client.right));
    b.pos = v.scrollX;
  }
  b.arrow = std::min(b.arrow, b.length / 2);
  const int track = b.length - 2 * b.arrow;
  if (b.total > b.page && track > 0) {
    b.thumbLength = std::min(track, std::max(8, track * b.page / b.total));
    b.thumbStart = b.arrow + (track - b.thumbLength) * b.pos / (b.total - b.page);
  }
  return b;
}

// The part of a bar from `a` to `b` along it, as a rectangle.
RECT Part(const Bar& bar, int which, int a, int b) {
  if (which == SB_VERT) return {bar.rect.left, bar.rect.top + a, bar.rect.right, bar.rect.top + b};
  return {bar.rect.left + a, bar.rect.top, bar.rect.left + b, bar.rect.bottom};
}

// A small solid triangle pointing away from the bar's track.
void Arrow(HDC dc, const RECT& box, int which, bool first) {
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  for (int i = 0; i < 4; ++i) {
    const int d = first ? i : 3 - i;
    if (which == SB_VERT) Fill(dc, {cx - d, cy - 2 + i, cx + d + 1, cy - 1 + i}, ink);
    else Fill(dc, {cx - 2 + i, cy - d, cx - 1 + i, cy + d + 1}, ink);
  }
}

}  // namespace

void PaintScrollBars(View& v) {
  const Bar vertical = BarOf(v, SB_VERT), horizontal = BarOf(v, SB_HORZ);
  if (!vertical.shown && !horizontal.shown) return;
  HDC dc = GetWindowDC(v.hwnd);
  if (!dc) return;
  for (int which : {SB_VERT, SB_HORZ}) {
    const Bar& b = which == SB_VERT ? vertical : horizontal;
    if (!b.shown) continue;
    Fill(dc, b.rect, GetSysColor(COLOR_SCROLLBAR));
    const RECT first = Part(b, which, 0, b.arrow), last = Part(b, which, b.length - b.arrow, b.length);
    for (const RECT& box : {first, last}) {
      Fill(dc, box, GetSysColor(COLOR_BTNFACE));
      Edge3D(dc, box, false);
    }
    Arrow(dc, first, which, true);
    Arrow(dc, last, which, false);
    if (b.thumbLength > 0) {
      const RECT thumb = Part(b, which, b.thumbStart, b.thumbStart + b.thumbLength);
      Fill(dc, thumb, GetSysColor(COLOR_BTNFACE));
      Edge3D(dc, thumb, false);
    }
  }
  if (vertical.shown && horizontal.shown)
    Fill(dc, {vertical.rect.left, horizontal.rect.top, vertical.rect.right, horizontal.rect.bottom},
         GetSysColor(COLOR_BTNFACE));
  ReleaseDC(v.hwnd, dc);
}

LRESULT ScrollBarHit(const View& v, POINT screen) {
  RECT window;
  GetWindowRect(v.hwnd, &window);
  const POINT p{screen.x - window.left, screen.y - window.top};
  for (int which : {SB_VERT, SB_HORZ}) {
    const Bar b = BarOf(v, which);
    if (b.shown && PtInRect(&b.rect, p)) return which == SB_VERT ? kHitVScroll : kHitHScroll;
  }
  return HTNOWHERE;
}

namespace {

int Along(const View& v, const Bar& b, int which, POINT screen) {
  RECT window;
  GetWindowRect(v.hwnd, &window);
  return which == SB_VERT ? screen.y - window.top - b.rect.top : screen.x - window.left - b.rect.left;
}

void Send(View& v, int which, int code, int pos = 0) {
  SendMessageW(v.hwnd, which == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

}  // namespace

void OnScrollBarPress(View& v, WPARAM hit, POINT screen) {
  const int which = hit == static_cast<WPARAM>(kHitVScroll) ? SB_VERT : SB_HORZ;
  const Bar b = BarOf(v, which);
  if (!b.shown) return;
  const int at = Along(v, b, which, screen);
  int code;
  if (at < b.arrow) code = SB_LINEUP;
  else if (at >= b.length - b.arrow) code = SB_LINEDOWN;
  else if (b.thumbLength == 0) return;
  else if (at < b.thumbStart) code = SB_PAGEUP;
  else if (at >= b.thumbStart + b.thumbLength) code = SB_PAGEDOWN;
  else {
    v.dragBar = which;
    v.dragOffset = at - b.thumbStart;
    SetCapture(v.hwnd);
    return;
  }
  Send(v, which, code);
  Send(v, which, SB_ENDSCROLL);
}

void OnThumbDrag(View& v, POINT screen, bool release) {
  const int which = v.dragBar;
  const Bar b = BarOf(v, which);
  const int track = b.length - 2 * b.arrow - b.thumbLength;
  int pos = b.pos;
  if (track > 0) {
    const int start = std::max(0, std::min(track, Along(v, b, which, screen) - v.dragOffset - b.arrow));
    pos = start * (b.total - b.page) / track;
  }
  if (release) {
    v.dragBar = -1;
    if (GetCapture() == v.hwnd) ReleaseCapture();
    Send(v, which, SB_THUMBPOSITION, pos);
    Send(v, which, SB_ENDSCROLL);
  } else {
    Send(v, which, SB_THUMBTRACK, pos);
  }
}

void OnScroll(View& v, int which, int code, int pos) {
  RECT client;
  GetClientRect(v.hwnd, &client);
  if (which == SB_VERT) {
    const int page = std::max(1, CountPerPage(v));
    int top = v.top;
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= page; break;
      case SB_PAGEDOWN: top += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: top = pos; break;
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = Count(v); break;
      default: return;
    }
    ScrollTo(v, top, v.scrollX);
  } else {
    const int line = std::max(1, TextWidth(v, u"0"));
    int x = v.scrollX;
    switch (code) {
      case SB_LINELEFT: x -= line; break;
      case SB_LINERIGHT: x += line; break;
      case SB_PAGELEFT: x -= client.right; break;
      case SB_PAGERIGHT: x += client.right; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: x = pos; break;
      case SB_LEFT: x = 0; break;
      case SB_RIGHT: x = TotalWidth(v); break;
      default: return;
    }
    ScrollTo(v, v.top, x);
  }
}

}  // namespace winplat::controls::listview
