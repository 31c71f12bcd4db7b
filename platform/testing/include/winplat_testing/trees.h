// The test API for the common controls: select a tree view item as a user, read a tree's
// items, press an up-down arrow, move a trackbar.
//
// Acts go through the input path (winplat_testing/windows.h) and wait until the control's
// thread is idle; reads ask the control on its own thread (SendMessageW). Each runs in the
// process that owns the control, this one or another of the machine (winplat_testing/remote.h).
#pragma once

#include <windows.h>

#include "winplat_testing/waits.h"

#include <string>
#include <vector>

namespace winplat::testing {

// One item of a tree view, in the order the tree shows them (parents before children).
struct TreeItemInfo {
  std::u16string text;
  int parent = -1;  // index of the parent in the list; -1 for a root item
  bool selected = false;
  bool expanded = false;
};
std::vector<TreeItemInfo> ReadTreeItems(HWND tree);

// Clicks the first item with the text (its parents expanded and the tree scrolled to it
// first, as a user would). False when there is no such item or it did not become selected.
bool SelectTreeItem(HWND tree, const std::u16string& text, DWORD timeoutMs = kTestWaitMs);

// Clicks an up-down control's up (or down) arrow once.
void PressUpDown(HWND updown, bool up);

// Drags a trackbar's thumb to the position, then steps with the arrow keys when the channel
// has fewer pixels than positions. False when it did not reach the position.
bool MoveTrackbar(HWND trackbar, int pos, DWORD timeoutMs = kTestWaitMs);

}  // namespace winplat::testing
