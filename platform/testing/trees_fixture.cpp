// The test API for the common controls: the work runs in the control's own process
// (controls/treeview_ops.cpp).
#include "winplat_testing/trees.h"

#include "controls/tree_item_view.h"
#include "winplat_testing/remote.h"


namespace winplat::testing {

std::vector<TreeItemInfo> ReadTreeItems(HWND tree) {
  std::vector<TreeItemInfo> out;
  for (auto& item : remote::Run<std::vector<user::agent::TreeItemView>>(tree, "trees.read", tree))
    out.push_back({std::move(item.text), item.parent, item.selected, item.expanded});
  return out;
}

bool SelectTreeItem(HWND tree, const std::u16string& text, DWORD timeoutMs) {
  return remote::Run<bool>(tree, "trees.select", tree, text, timeoutMs);
}

void PressUpDown(HWND updown, bool up) { remote::Run<bool>(updown, "trees.press_updown", updown, up); }

bool MoveTrackbar(HWND trackbar, int pos, DWORD timeoutMs) {
  return remote::Run<bool>(trackbar, "trees.move_trackbar", trackbar, pos, timeoutMs);
}

}  // namespace winplat::testing
