// The test API's list view work in the list's own process (winplat_testing/lists.h routes to
// these operations): cell clicks through the input path, reads through messages.
#include "user/agent.h"
#include "user/window_internal.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace winplat::user {
namespace {

int ListRowCount(HWND list);
int ListHeaderItemCount(HWND list);

void Settle(DWORD thread) {
  if (thread) WaitThreadIdle(thread, agent::kIdleMs);
}

// The cell's visible rectangle in the list's client area, after scrolling its row into view.
bool VisibleCell(HWND list, int row, int column, RECT& cell) {
  if (row < 0 || row >= ListRowCount(list) || column < 0) return false;
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  cell = RECT{};
  cell.top = column;
  cell.left = column == 0 ? LVIR_LABEL : LVIR_BOUNDS;
  if (!SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)))
    return false;
  RECT client;
  GetClientRect(list, &client);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (header && (GetWindowLongW(header, GWL_STYLE) & WS_VISIBLE)) {
    RECT h;
    GetWindowRect(header, &h);
    client.top += h.bottom - h.top;
  }
  cell.left = std::max(cell.left, client.left);
  cell.right = std::min(cell.right, client.right);
  cell.top = std::max(cell.top, client.top);
  cell.bottom = std::min(cell.bottom, client.bottom);
  return cell.right > cell.left && cell.bottom > cell.top;
}

void Modifiers(UINT keys, bool down) {
  if (keys & MK_CONTROL) Settle(PostKeyInput(VK_CONTROL, down));
  if (keys & MK_SHIFT) Settle(PostKeyInput(VK_SHIFT, down));
}

void Press(POINT screen, UINT message, UINT keys) {
  Settle(PostMouseInput(screen, WM_MOUSEMOVE, keys));
  Settle(PostMouseInput(screen, message, keys | (message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON)));
  Settle(PostMouseInput(screen, message == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, keys));
}

bool ClickListCell(HWND list, int row, int column, int times, UINT keys) {
  RECT cell;
  if (!VisibleCell(list, row, column, cell)) return false;
  keys &= MK_CONTROL | MK_SHIFT;
  Modifiers(keys, true);
  for (int i = 0; i < times; ++i) {
    // Each further click a few pixels off the last, so that two clicks stay two clicks.
    POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    if (i % 2) {
      if (cell.right - cell.left >= 12) p.x = std::min(p.x + 4, cell.right - 1);
      else p.y = std::min(p.y + 4, cell.bottom - 1);
    }
    ClientToScreen(list, &p);
    Press(p, WM_LBUTTONDOWN, keys);
  }
  Modifiers(keys, false);
  return true;
}

bool DoubleClickListCell(HWND list, int row, int column) {
  RECT cell;
  if (!VisibleCell(list, row, column, cell)) return false;
  POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ClientToScreen(list, &p);
  Press(p, WM_LBUTTONDOWN, 0);
  Press(p, WM_LBUTTONDOWN, 0);
  return true;
}

bool RightClickListCell(HWND list, int row, int column) {
  RECT cell;
  if (!VisibleCell(list, row, column, cell)) return false;
  POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ClientToScreen(list, &p);
  Press(p, WM_RBUTTONDOWN, 0);
  return true;
}

std::u16string ListCellText(HWND list, int row, int column) {
  // The column shows its sub-item.
  LVCOLUMNW col{};
  col.mask = LVCF_SUBITEM;
  if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)))
    return {};
  std::vector<WCHAR> buffer(1024);
  LVITEMW item{};
  item.iSubItem = col.iSubItem;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  const auto n = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return std::u16string(buffer.data(), static_cast<size_t>(std::max<LRESULT>(0, n)));
}

int ListRowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

std::vector<int> ListSelectedRows(HWND list) {
  std::vector<int> rows;
  int i = -1;
  while ((i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0)
    rows.push_back(i);
  return rows;
}

std::vector<int> ListColumnWidths(HWND list) {
  std::vector<int> widths;
  const int n = ListHeaderItemCount(list);
  for (int c = 0; c < n; ++c)
    widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)));
  return widths;
}

int ListHeaderItemCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

RECT ListHeaderRect(HWND list) {
  RECT r{};
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (header) GetWindowRect(header, &r);
  return r;
}

using agent::Operation;

const Operation kClick("lists.click", +[](HWND list, int row, int column, int times, UINT keys) {
  return ClickListCell(list, row, column, times, keys);
});
const Operation kDoubleClick("lists.double_click", +[](HWND list, int row, int column) {
  return DoubleClickListCell(list, row, column);
});
const Operation kRightClick("lists.right_click", +[](HWND list, int row, int column) {
  return RightClickListCell(list, row, column);
});
const Operation kCellText("lists.cell_text", +[](HWND list, int row, int column) {
  return ListCellText(list, row, column);
});
const Operation kRowCount("lists.row_count", +[](HWND list) { return ListRowCount(list); });
const Operation kSelected("lists.selected", +[](HWND list) { return ListSelectedRows(list); });
const Operation kWidths("lists.column_widths", +[](HWND list) { return ListColumnWidths(list); });
const Operation kHeaderCount("lists.header_count", +[](HWND list) {
  return ListHeaderItemCount(list);
});
const Operation kHeaderRect("lists.header_rect", +[](HWND list) {
  const RECT r = ListHeaderRect(list);
  return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
});

}  // namespace
}  // namespace winplat::user
