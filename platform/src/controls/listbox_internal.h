// What the combo box asks of the list box it drops down. Internal to winplat.
#pragma once

#include <winplat/controls.h>

namespace winplat::controls {

// The class of a combo box's drop-down list: a list box that reports to its combo box.
inline constexpr const WCHAR* kComboListClass = u"ComboLBox";

// Sent by a drop-down list to its combo box: wParam one of these, lParam 0.
inline constexpr UINT kComboListNotify = WM_USER + 0x100;
inline constexpr WPARAM kListSelChanged = 1;  // the user moved the selection
inline constexpr WPARAM kListChosen = 2;      // the user released on an item
inline constexpr WPARAM kListCancelled = 3;   // the user pressed outside the list

// The row height of a list in a font.
int ListItemHeight(HFONT font);

// The vertical bar of a list with WS_VSCROLL, in the list's non-client area right of its
// rows: `count` rows of which `page` show, `top` the first shown. Rectangles in window
// coordinates; no thumb when every row shows.
struct ListBar {
  bool shown = false;
  RECT rect{};
  int arrow = 0;
  int thumbStart = 0;  // from the bar's top
  int thumbLength = 0;
  int count = 0, page = 1, top = 0;
};
ListBar MeasureListBar(HWND list, int count, int page, int top);
void PaintListBar(HWND list, const ListBar& bar);
// The scroll code (SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK on the thumb, SB_PAGEDOWN,
// SB_LINEDOWN, SB_ENDSCROLL on a track without thumb) of a press at a screen point, -1 off
// the bar; `grab` takes the point's distance from the thumb's start.
int ListBarPart(HWND list, const ListBar& bar, POINT screen, int* grab);
// The top row for the thumb held `grab` pixels from its start, dragged to a screen point.
int ListBarDragTop(HWND list, const ListBar& bar, POINT screen, int grab);

}  // namespace winplat::controls
