// The test API for property sheets: switch tabs, press the sheet's buttons, read its pages.
//
// Acts go through the input path (a click on the tab or button, handled by the sheet's own
// message loop); reads ask the sheet on its own thread (SendMessageW) or read window state.
// Every call works on a sheet of another process of the machine as well: it runs in the
// sheet's own process (winplat_testing/remote.h).
#pragma once

#include <windows.h>

#include "winplat_testing/waits.h"

#include <string>
#include <vector>

namespace winplat::testing {

enum class SheetButton { Ok, Cancel, Apply, Help };

struct SheetPageInfo {
  std::u16string title;   // the tab's text
  HWND hwnd = nullptr;    // null while the page has not been shown
};

struct SheetInfo {
  std::u16string caption;
  std::vector<SheetPageInfo> pages;
  int current = -1;       // the selected tab
  HWND currentPage = nullptr;
  bool applyVisible = false;
  bool applyEnabled = false;
  bool helpVisible = false;
  bool helpEnabled = false;
};

// Waits (bounded) until a visible property sheet titled `caption` shows and its thread is
// idle (this process's first, then the other processes'); null on time-out.
HWND WaitForSheet(const std::u16string& caption, DWORD timeoutMs = kTestWaitMs);
// The sheet's tab control, or null when `sheet` is no property sheet.
HWND SheetTabs(HWND sheet);
SheetInfo ReadSheet(HWND sheet);

// Clicks the tab of page `index` (or of the page titled `title`) and waits until the sheet's
// thread is idle. False when there is no such tab.
bool SwitchSheetTab(HWND sheet, int index);
bool SwitchSheetTab(HWND sheet, const std::u16string& title);
// Clicks one of the sheet's buttons; false when it is hidden or missing. The click of a
// disabled button does nothing, as for a user.
bool PressSheetButton(HWND sheet, SheetButton button);

}  // namespace winplat::testing
