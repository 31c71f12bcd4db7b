// The test API's work on trees, up-downs and trackbars in the control's own process
// (winplat_testing/trees.h routes to these operations): acts through the input path, reads
// through messages.
#include "controls/tree_item_view.h"
#include "user/agent.h"
#include "user/agent_ops.h"
#include "user/user_state.h"
#include "user/window_internal.h"

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <vector>

namespace winplat::user {
namespace {

// Reads and drives tree views, up-downs and trackbars for the named operations set up at the end.
// Reading walks the tree with messages; acting works out a point from the control's own
// rectangles, sends a click, drag or key there, and waits for idle so that the effect can be read
// back. Selecting an item and moving a trackbar report the state found afterwards, not merely that
// input was sent.
void Mouse(POINT screen, UINT message, WPARAM keys) {
  const DWORD thread = PostMouseInput(screen, message, keys);
  if (thread) WaitThreadIdle(thread, agent::kIdleMs);
}

HWND FocusOf(HWND hwnd) {
  // Focus is kept per thread queue, and the window's thread need not be the calling one, so its
  // queue is asked instead of GetFocus.
  const DWORD thread = WindowThreadOf(hwnd);
  Locked locked;
  auto queue = QueueOfThread(locked, thread);
  return queue ? queue->focus : nullptr;
}

HTREEITEM Next(HWND tree, UINT how, HTREEITEM from) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
}

// Every item, parents first, with the handle beside each.
void Walk(HWND tree, const std::function<void(HTREEITEM, int parent)>& visit) {
  // An explicit pre-order walk, so that the indices follow the order the items are listed.
  struct Frame {
    HTREEITEM item;
    int parent;
  };
  std::vector<Frame> stack;
  std::vector<Frame> roots;
  for (HTREEITEM item = Next(tree, TVGN_ROOT, nullptr); item; item = Next(tree, TVGN_NEXT, item))
    roots.push_back({item, -1});
  // Reversed, so that the first root is on top of the stack and is visited first; the children
  // below are pushed the same way.
  stack.assign(roots.rbegin(), roots.rend());
  int index = 0;
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    visit(f.item, f.parent);
    // Numbers follow the visits, so a parent has its index before its children are listed. Roots A
    // (with child B) and C give A 0, B 1, C 2, with parents -1, 0 and -1.
    const int self = index++;
    std::vector<Frame> kids;
    for (HTREEITEM c = Next(tree, TVGN_CHILD, f.item); c; c = Next(tree, TVGN_NEXT, c))
      kids.push_back({c, self});
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
}

TVITEMW Item(HWND tree, HTREEITEM handle, std::u16string* text) {
  TVITEMW item{};
  WCHAR buffer[1024] = {};
  item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE;
  item.hItem = handle;
  item.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (text) *text = buffer;
  // The buffer ends with this call, so its address must not leave with the item.
  item.pszText = nullptr;
  return item;
}

std::vector<agent::TreeItemView> ReadTreeItems(HWND tree) {
  std::vector<agent::TreeItemView> out;
  Walk(tree, [&](HTREEITEM handle, int parent) {
    agent::TreeItemView info;
    const TVITEMW item = Item(tree, handle, &info.text);
    info.parent = parent;
    info.selected = (item.state & TVIS_SELECTED) != 0;
    info.expanded = (item.state & TVIS_EXPANDED) != 0;
    out.push_back(std::move(info));
  });
  return out;
}

bool SelectTreeItem(HWND tree, const std::u16string& text, DWORD timeoutMs) {
  HTREEITEM found = nullptr;
  Walk(tree, [&](HTREEITEM handle, int) {
    std::u16string itemText;
    // The first match in walk order wins. The walk itself cannot stop early, but testing `found`
    // first spares the later items their message.
    if (!found && (Item(tree, handle, &itemText), itemText == text)) found = handle;
  });
  if (!found) return false;
  // Scrolling comes before the rectangle is asked for, since it can move the item.
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
  RECT r{};
  // TVM_GETITEMRECT expects the handle in the first bytes of the RECT it then fills. TRUE asks for
  // the text's rectangle, so the click lands on the label and not on the expand button.
  std::memcpy(&r, &found, sizeof(found));
  if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return false;
  local::ClickAt(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, false);
  local::WaitIdle(tree, timeoutMs);
  return (Item(tree, found, nullptr).state & TVIS_SELECTED) != 0;
}

bool PressUpDown(HWND updown, bool up) {
  RECT r;
  GetClientRect(updown, &r);
  const bool horizontal = (GetWindowLongW(updown, GWL_STYLE) & UDS_HORZ) != 0;
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The point is the middle of one arrow's half: in a control 20 high, up is pressed at y 5 and
  // down at y 15. Laid horizontally, up is the right half.
  if (horizontal) at.x = up ? (r.right * 3) / 4 : r.right / 4;
  else at.y = up ? r.bottom / 4 : (r.bottom * 3) / 4;
  local::ClickAt(updown, at, false);
  local::WaitIdle(updown, agent::kIdleMs);
  return true;
}

bool MoveTrackbar(HWND trackbar, int pos, DWORD timeoutMs) {
  const int min = static_cast<int>(SendMessageW(trackbar, TBM_GETRANGEMIN, 0, 0));
  const int max = static_cast<int>(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0));
  // Refused before any input is sent; a range whose maximum lies below its minimum refuses every
  // position.
  if (pos < min || pos > max) return false;
  const bool vertical = (GetWindowLongW(trackbar, GWL_STYLE) & TBS_VERT) != 0;
  RECT thumb{}, channel{};
  SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int current = static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
  if (current != pos) {
    // The thumb's centre travels from half a thumb inside one end of the channel to the other.
    const int half = vertical ? (thumb.bottom - thumb.top) / 2 : (thumb.right - thumb.left) / 2;
    const int from = (vertical ? channel.top : channel.left) + half;
    // The far edge of a RECT is exclusive, hence the 1 taken off.
    const int to = (vertical ? channel.bottom : channel.right) - 1 - half;
    // Adding half the divisor rounds to the nearest pixel. For range 0 to 10, pixels 5 to 105 and
    // position 3, (3 * 100 * 2 + 10) / 20 is 30, so the target is 35. A range of one position
    // would divide by zero and takes `from` instead.
    const int target = max > min ? from + static_cast<int>((static_cast<long long>(pos - min) * (to - from) * 2 +
                                                             (max - min)) / (2LL * (max - min)))
                                 : from;
    POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    // The drop keeps the grab's other coordinate, so the drag runs straight along the channel.
    POINT drop = grab;
    (vertical ? drop.y : drop.x) = target;
    ClientToScreen(trackbar, &grab);
    ClientToScreen(trackbar, &drop);
    Mouse(grab, WM_LBUTTONDOWN, MK_LBUTTON);
    Mouse(drop, WM_MOUSEMOVE, 0);
    Mouse(drop, WM_LBUTTONUP, 0);
    local::WaitIdle(trackbar, timeoutMs);
  }
  // Where the pixels are coarser than the positions, the arrow keys take the last steps.
  for (int guard = 0; guard < 64; ++guard) {
    // Read afresh on each pass, so an overshoot turns the next key round. The bound of 64 ends the
    // loop when keys have no effect, and the read after it judges the last key.
    const int now = static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
    if (now == pos) return true;
    if (FocusOf(trackbar) != trackbar) {
      // The drag gave it the focus; without one, a click on the thumb does.
      RECT t{};
      SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
      local::ClickAt(trackbar, {(t.left + t.right) / 2, (t.top + t.bottom) / 2}, false);
    }
    local::SendKey(now < pos ? (vertical ? VK_DOWN : VK_RIGHT) : (vertical ? VK_UP : VK_LEFT));
    local::WaitIdle(trackbar, timeoutMs);
  }
  return static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0)) == pos;
}

using agent::Operation;

// The unary plus turns each captureless lambda into a plain function pointer.
const Operation kRead("trees.read", +[](HWND tree) { return ReadTreeItems(tree); });
const Operation kSelect("trees.select", +[](HWND tree, std::u16string text, DWORD timeoutMs) {
  return SelectTreeItem(tree, text, timeoutMs);
});
const Operation kUpDown("trees.press_updown", +[](HWND updown, bool up) {
  return PressUpDown(updown, up);
});
const Operation kTrackbar("trees.move_trackbar", +[](HWND trackbar, int pos, DWORD timeoutMs) {
  return MoveTrackbar(trackbar, pos, timeoutMs);
});

}  // namespace
}  // namespace winplat::user
