// The list view's state and the parts its files share: geometry, selection with its
// notifications, painting and scroll bars. Internal to the controls area.
#pragma once

#include "controls/common.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace winplat::controls::listview {

struct Column {
  std::u16string text;
  int width = 0;
  int fmt = LVCFMT_LEFT;
  int subItem = 0;
};

struct Row {
  std::vector<std::u16string> texts;  // by sub-item
  UINT state = 0;
  LPARAM param = 0;
};

struct View {
  HWND hwnd = nullptr;
  HWND header = nullptr;
  std::vector<Column> columns;
  std::vector<Row> rows;
  DWORD exStyle = 0;
  COLORREF background = 0, textBackground = 0, textColour = 0;
  HFONT font = nullptr;
  int rowHeight = 16;
  int top = 0;      // the first row shown
  int scrollX = 0;  // pixels scrolled to the right
  int anchor = -1;  // where a shift-click range starts
  bool focused = false;
  bool layingOut = false;
  // A press of a button in the client area, answered with NM_CLICK/NM_RCLICK at its release.
  bool leftPressed = false, rightPressed = false;
  POINT pressPoint{};
  UINT pressKeys = 0;
  // Dragging a scroll bar's thumb.
  int dragBar = -1;  // SB_VERT or SB_HORZ
  int dragOffset = 0;
};

int Count(const View& v);
DWORD StyleOf(const View& v);

// Geometry in client coordinates.
int HeaderHeight(const View& v);
int TotalWidth(const View& v);
int ColumnLeft(const View& v, int column);
int CountPerPage(const View& v);
int TextWidth(const View& v, const std::u16string& text);
RECT RowBounds(const View& v, int row);
RECT CellRect(const View& v, int row, int column);
bool ItemRect(const View& v, int row, int code, RECT& out);
bool SubItemRect(const View& v, int row, int column, int code, RECT& out);
int HitTest(const View& v, LVHITTESTINFO& info, bool subItems);

// Sizes the header, the scroll bars and the scroll position to the rows and columns.
void Layout(View& v);
void ScrollTo(View& v, int top, int x);
void EnsureVisible(View& v, int item);
void SetFont(View& v, HFONT font);

// Notifications to the parent; the handler's result.
LRESULT NotifyParent(const View& v, NMHDR& header, UINT code);
LRESULT NotifyItem(const View& v, UINT code, int item, UINT newState = 0, UINT oldState = 0,
                   UINT changed = 0);

// State changes with LVN_ITEMCHANGING/LVN_ITEMCHANGED, keeping one focused item and, with
// LVS_SINGLESEL, one selected item. False when the parent refused.
bool SetState(View& v, int item, UINT state, UINT mask);
void SetStateOfAll(View& v, UINT state, UINT mask);
// A user's selection: only `item` selected and focused (none for -1).
void SelectOnly(View& v, int item);
int FocusedItem(const View& v);

// Mouse and keys.
LRESULT OnMouse(View& v, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKey(View& v, WPARAM key);

// Painting, and the scroll bars in the non-client area.
void Paint(View& v, HDC dc);
void PaintScrollBars(View& v);
// HTVSCROLL or HTHSCROLL over a bar, else HTNOWHERE.
LRESULT ScrollBarHit(const View& v, POINT screen);
constexpr LRESULT kHitVScroll = 6, kHitHScroll = 7;  // HTVSCROLL, HTHSCROLL
void OnScrollBarPress(View& v, WPARAM hit, POINT screen);
// The thumb dragged to a screen point (captured moves), or let go there.
void OnThumbDrag(View& v, POINT screen, bool release);
void OnScroll(View& v, int bar, int code, int pos);

}  // namespace winplat::controls::listview
