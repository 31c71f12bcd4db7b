// The vertical scroll bar of a list box and of a combo box's dropped list: drawn in the
// non-client strip WS_VSCROLL keeps, hit by presses there, its thumb dragged.
#include "controls/common.h"
#include "controls/listbox_internal.h"

#include <algorithm>

namespace winplat::controls {
namespace {

// A press's distance along the bar from its top.
int Along(HWND hwnd, const ListBar& bar, POINT screen) {
  RECT window;
  GetWindowRect(hwnd, &window);
  return screen.y - window.top - bar.rect.top;
}

void DrawListArrow(HDC dc, const RECT& box, bool up, COLORREF ink) {
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    const int d = up ? i : 3 - i;
    Fill(dc, {cx - d, cy - 2 + i, cx + d + 1, cy - 1 + i}, ink);
  }
}

}  // namespace

ListBar MeasureListBar(HWND list, int count, int page, int top) {
  ListBar bar;
  bar.shown = (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0;
  if (!bar.shown) return bar;
  const RECT c = ClientInWindow(list);
  bar.rect = {c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
  bar.count = count;
  bar.page = std::max(1, page);
  bar.top = top;
  const int length = bar.rect.bottom - bar.rect.top;
  bar.arrow = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), length / 2);
  const int track = length - 2 * bar.arrow;
  if (count > bar.page && track > 0) {
    bar.thumbLength = std::min(track, std::max(8, track * bar.page / count));
    const int span = count - bar.page;
    bar.thumbStart = bar.arrow + (track - bar.thumbLength) * std::clamp(top, 0, span) / span;
  }
  return bar;
}

void PaintListBar(HWND list, const ListBar& bar) {
  if (!bar.shown) return;
  HDC dc = GetWindowDC(list);
  if (!dc) return;
  const RECT& r = bar.rect;
  Fill(dc, r, GetSysColor(COLOR_SCROLLBAR));
  // Grey arrows when every row shows: the bar has nothing to scroll.
  const COLORREF ink = GetSysColor(bar.thumbLength ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const RECT up{r.left, r.top, r.right, r.top + bar.arrow};
  const RECT down{r.left, r.bottom - bar.arrow, r.right, r.bottom};
  for (const RECT& box : {up, down}) {
    Fill(dc, box, GetSysColor(COLOR_BTNFACE));
    Edge3D(dc, box, false);
  }
  DrawListArrow(dc, up, true, ink);
  DrawListArrow(dc, down, false, ink);
  if (bar.thumbLength > 0) {
    const RECT thumb{r.left, r.top + bar.thumbStart, r.right,
                     r.top + bar.thumbStart + bar.thumbLength};
    Fill(dc, thumb, GetSysColor(COLOR_BTNFACE));
    Edge3D(dc, thumb, false);
  }
  ReleaseDC(list, dc);
}

int ListBarPart(HWND list, const ListBar& bar, POINT screen, int* grab) {
  if (!bar.shown) return -1;
  RECT window;
  GetWindowRect(list, &window);
  const POINT p{screen.x - window.left, screen.y - window.top};
  if (!PtInRect(&bar.rect, p)) return -1;
  const int at = Along(list, bar, screen);
  const int length = bar.rect.bottom - bar.rect.top;
  if (at < bar.arrow) return SB_LINEUP;
  if (at >= length - bar.arrow) return SB_LINEDOWN;
  if (bar.thumbLength == 0) return SB_ENDSCROLL;
  if (at < bar.thumbStart) return SB_PAGEUP;
  if (at >= bar.thumbStart + bar.thumbLength) return SB_PAGEDOWN;
  if (grab) *grab = at - bar.thumbStart;
  return SB_THUMBTRACK;
}

int ListBarDragTop(HWND list, const ListBar& bar, POINT screen, int grab) {
  const int length = bar.rect.bottom - bar.rect.top;
  const int room = length - 2 * bar.arrow - bar.thumbLength;
  if (room <= 0) return bar.top;
  const int start = std::clamp(Along(list, bar, screen) - grab - bar.arrow, 0, room);
  // Rounded to the nearest row, so that the thumb's end of the track reaches the last rows.
  return (start * (bar.count - bar.page) + room / 2) / room;
}

}  // namespace winplat::controls
