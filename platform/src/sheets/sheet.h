// One property sheet: its frame (a dialog with the tab control and the OK, Cancel, Apply and
// Help buttons), its pages and where the user is. Internal to winplat.
#pragma once

#include "sheets/pages.h"

#include <set>
#include <string>
#include <vector>

namespace winplat::sheets {

struct SheetPage {
  HPROPSHEETPAGE handle = nullptr;  // owned by the sheet, destroyed with it
  PageTemplate layout;
  std::u16string title;
  HWND hwnd = nullptr;  // made when first shown
};

struct Sheet {
  DWORD flags = 0;
  HINSTANCE instance = nullptr;  // the header's, for string ids
  HWND owner = nullptr;
  std::u16string caption;
  std::vector<SheetPage> pages;
  UINT startPage = 0;
  bool hasHelp = false;  // the Help button shows

  HWND frame = nullptr;
  HWND tabs = nullptr;
  RECT pageRect{};  // in the frame's client coordinates
  int current = -1;
  std::set<HWND> changed;  // pages that sent PSM_CHANGED since the last apply
  bool applied = false;    // a PSN_APPLY round went through
  bool done = false;
  INT_PTR result = 0;
};

// The frame's dialog procedure; WM_INITDIALOG's lParam is the Sheet.
INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

// The frame's keyboard handling inside the sheet's modal loop: Tab across the frame and the
// current page, Ctrl+Tab and Ctrl+PageUp/PageDown between pages, Enter and Escape for OK and
// Cancel, the arrows inside the page. False for a message of another window.
bool SheetDialogMessage(Sheet& sheet, MSG& msg);

// Shows page `index` (made on first use), with PSN_KILLACTIVE to the current one first when
// `askCurrent`; false when the current page keeps the focus or the new one cannot be made.
bool SelectPage(Sheet& sheet, int index, bool askCurrent);

}  // namespace winplat::sheets
