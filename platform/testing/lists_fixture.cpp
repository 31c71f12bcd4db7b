// The test API for list views: the work runs in the list's own process (controls/listview_ops.cpp).
#include "winplat_testing/lists.h"

#include "winplat_testing/remote.h"

namespace winplat::testing {

bool ClickListCell(HWND list, int row, int column, int times, UINT keys) {
  return remote::Run<bool>(list, "lists.click", list, row, column, times, keys);
}

bool DoubleClickListCell(HWND list, int row, int column) {
  return remote::Run<bool>(list, "lists.double_click", list, row, column);
}

bool RightClickListCell(HWND list, int row, int column) {
  return remote::Run<bool>(list, "lists.right_click", list, row, column);
}

std::u16string ListCellText(HWND list, int row, int column) {
  return remote::Run<std::u16string>(list, "lists.cell_text", list, row, column);
}

int ListRowCount(HWND list) { return remote::Run<int>(list, "lists.row_count", list); }

std::vector<int> ListSelectedRows(HWND list) {
  return remote::Run<std::vector<int>>(list, "lists.selected", list);
}

std::vector<int> ListColumnWidths(HWND list) {
  return remote::Run<std::vector<int>>(list, "lists.column_widths", list);
}

int ListHeaderItemCount(HWND list) { return remote::Run<int>(list, "lists.header_count", list); }

RECT ListHeaderRect(HWND list) {
  const auto r = remote::Run<std::vector<LONG>>(list, "lists.header_rect", list);
  return r.size() == 4 ? RECT{r[0], r[1], r[2], r[3]} : RECT{};
}

}  // namespace winplat::testing
