// The test API's property sheet work in the sheet's own process (winplat_testing/sheets.h
// routes to these operations): acts through the input path (a click on the tab or button,
// handled by the sheet's own message loop), reads through messages and window state.
#include "sheets/sheet_view.h"
#include "user/agent.h"
#include "user/agent_ops.h"

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

namespace winplat::sheets {
namespace {

using user::agent::Operation;
using user::agent::SheetPageView;
using user::agent::SheetView;

constexpr DWORD kIdleMs = 5000;

bool Visible(HWND hwnd) { return hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE); }

HWND TabsOf(HWND sheet) {
  if (!IsWindow(sheet)) return nullptr;
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  return tabs && GetParent(tabs) == sheet ? tabs : nullptr;
}

std::u16string TabText(HWND tabs, int index) {
  WCHAR buffer[256] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 256;
  if (!SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&item)))
    return {};
  return std::u16string(buffer);
}

SheetView Read(HWND sheet) {
  SheetView view;
  HWND tabs = TabsOf(sheet);
  if (!tabs) return view;
  view.caption = user::local::WindowText(sheet);
  const int n = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    SheetPageView page;
    page.title = TabText(tabs, i);
    page.hwnd = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, i, 0));
    view.pages.push_back(std::move(page));
  }
  view.current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  view.currentPage = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
  HWND help = GetDlgItem(sheet, IDHELP);
  view.applyVisible = Visible(apply);
  view.applyEnabled = apply && IsWindowEnabled(apply);
  view.helpVisible = Visible(help);
  view.helpEnabled = help && IsWindowEnabled(help);
  return view;
}

// This process's visible top-level window titled `caption` when it is a sheet.
const Operation kFind("sheets.find", +[](std::u16string caption) {
  HWND sheet = user::local::FindTop(caption, u"");
  return TabsOf(sheet) ? sheet : nullptr;
});

const Operation kTabs("sheets.tabs", +[](HWND sheet) { return TabsOf(sheet); });

const Operation kRead("sheets.read", +[](HWND sheet) { return Read(sheet); });

const Operation kSwitch("sheets.switch", +[](HWND sheet, int index) {
  HWND tabs = TabsOf(sheet);
  RECT r{};
  if (!tabs || !SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&r)))
    return false;
  user::local::ClickAt(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, false);
  user::local::WaitIdle(sheet, kIdleMs);
  return true;
});

// The click of a disabled button does nothing, as for a user.
const Operation kPress("sheets.press", +[](HWND sheet, int id) {
  if (!TabsOf(sheet)) return false;
  HWND button = GetDlgItem(sheet, id);
  if (!Visible(button)) return false;
  user::local::Click(button);
  if (IsWindow(sheet)) user::local::WaitIdle(sheet, kIdleMs);
  return true;
});

}  // namespace
}  // namespace winplat::sheets
