// The test API's reads of a window's rectangle and minimised state and a list view's column
// headings, in the window's own process (winplat_testing/window_reads.h routes to them).
#include "user/agent.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace winplat::user {
namespace {

std::vector<std::u16string> ListHeadings(HWND list) {
  std::vector<std::u16string> headings;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (!header) return headings;
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    WCHAR text[260] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    headings.emplace_back(text);
  }
  return headings;
}

std::vector<LONG> WindowRect(HWND hwnd) {
  RECT r{};
  if (!GetWindowRect(hwnd, &r)) return {};
  return {r.left, r.top, r.right, r.bottom};
}

const agent::Operation kIconic("test.iconic", +[](HWND hwnd) { return IsIconic(hwnd) != FALSE; });
const agent::Operation kHeadings("lists.headings", +[](HWND list) { return ListHeadings(list); });
const agent::Operation kWindowRect("test.window_rect", +[](HWND hwnd) { return WindowRect(hwnd); });

}  // namespace
}  // namespace winplat::user
