// The work runs in the window's own process (controls/window_read_ops.cpp).
#include "winplat_testing/window_reads.h"

#include "winplat_testing/remote.h"

namespace winplat::testing {

std::optional<RECT> WindowRectOf(HWND hwnd) {
  const auto r = remote::Run<std::vector<LONG>>(hwnd, "test.window_rect", hwnd);
  if (r.size() != 4) return std::nullopt;
  return RECT{r[0], r[1], r[2], r[3]};
}

bool WindowIconic(HWND hwnd) { return remote::Run<bool>(hwnd, "test.iconic", hwnd); }

std::vector<std::u16string> ListHeadings(HWND list) {
  return remote::Run<std::vector<std::u16string>>(list, "lists.headings", list);
}

}  // namespace winplat::testing
