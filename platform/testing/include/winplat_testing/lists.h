// The test API for list views: click a cell as a user does, read what the list shows.
//
// Clicks go through the input path (a press and a release over the cell, queued to the list's
// thread); reads are messages sent to the list (SendMessageW), answered by its thread. Each
// runs in the process that owns the list, this one or another of the machine.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winplat::testing {

// Clicks the cell (row, column) of a report list, after scrolling the row into view as a
// user would. `times` 2 clicks it twice as two single clicks (not a double-click); `keys`
// holds MK_CONTROL and/or MK_SHIFT down around the clicks. False when the cell is not on
// the screen.
bool ClickListCell(HWND list, int row, int column, int times = 1, UINT keys = 0);
// A double-click on the cell (the second press comes as WM_LBUTTONDBLCLK).
bool DoubleClickListCell(HWND list, int row, int column);
// A right click on the cell.
bool RightClickListCell(HWND list, int row, int column);

// What the list holds.
std::u16string ListCellText(HWND list, int row, int column);
int ListRowCount(HWND list);
std::vector<int> ListSelectedRows(HWND list);
std::vector<int> ListColumnWidths(HWND list);
// The list's header: its item count and its window rectangle in screen coordinates.
int ListHeaderItemCount(HWND list);
RECT ListHeaderRect(HWND list);

}  // namespace winplat::testing
