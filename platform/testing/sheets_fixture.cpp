// The test API for property sheets.
#include "winplat_testing/sheets.h"

#include "winplat_testing/windows.h"

#include "kernel/clock.h"

#include <commctrl.h>
#include <prsht.h>

namespace winplat::testing {
namespace {

int ButtonId(SheetButton button) {
  switch (button) {
    case SheetButton::Ok: return IDOK;
    case SheetButton::Cancel: return IDCANCEL;
    case SheetButton::Apply: return ID_APPLY_NOW;
    case SheetButton::Help: return IDHELP;
  }
  return 0;
}

bool Visible(HWND hwnd) { return hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE); }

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

}  // namespace

HWND SheetTabs(HWND sheet) {
  if (!IsWindow(sheet)) return nullptr;
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  return tabs && GetParent(tabs) == sheet ? tabs : nullptr;
}

HWND WaitForSheet(const std::u16string& caption, DWORD timeoutMs) {
  const auto deadline = clock::Now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    HWND sheet = FindTopWindow(caption);
    if (sheet && SheetTabs(sheet) && WaitIdle(sheet, timeoutMs)) return sheet;
    if (clock::Now() >= deadline) return nullptr;
    clock::SleepFor(2);
  }
}

SheetInfo ReadSheet(HWND sheet) {
  SheetInfo info;
  HWND tabs = SheetTabs(sheet);
  if (!tabs) return info;
  info.caption = WindowText(sheet);
  const int n = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    SheetPageInfo page;
    page.title = TabText(tabs, i);
    page.hwnd = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, i, 0));
    info.pages.push_back(std::move(page));
  }
  info.current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  info.currentPage = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
  HWND help = GetDlgItem(sheet, IDHELP);
  info.applyVisible = Visible(apply);
  info.applyEnabled = apply && IsWindowEnabled(apply);
  info.helpVisible = Visible(help);
  info.helpEnabled = help && IsWindowEnabled(help);
  return info;
}

bool SwitchSheetTab(HWND sheet, int index) {
  HWND tabs = SheetTabs(sheet);
  RECT r{};
  if (!tabs || !SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&r)))
    return false;
  ClickAt(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  WaitIdle(sheet);
  return true;
}

bool SwitchSheetTab(HWND sheet, const std::u16string& title) {
  const SheetInfo info = ReadSheet(sheet);
  for (size_t i = 0; i < info.pages.size(); ++i)
    if (info.pages[i].title == title) return SwitchSheetTab(sheet, static_cast<int>(i));
  return false;
}

bool PressSheetButton(HWND sheet, SheetButton button) {
  if (!SheetTabs(sheet)) return false;
  HWND b = GetDlgItem(sheet, ButtonId(button));
  if (!Visible(b)) return false;
  Click(b);
  if (IsWindow(sheet)) WaitIdle(sheet);
  return true;
}

}  // namespace winplat::testing
