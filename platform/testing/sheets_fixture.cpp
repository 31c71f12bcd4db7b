// The test API for property sheets: the work runs in the sheet's own process
// (sheets/sheet_ops.cpp); a sheet of this process is found first, then one of the other
// processes that list a window of its caption.
#include "winplat_testing/sheets.h"

#include "winplat_testing/remote.h"
#include "winplat_testing/windows.h"

#include "kernel/clock.h"
#include "sheets/sheet_view.h"
#include "user/registry.h"

#include <algorithm>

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

HWND FindSheet(const std::u16string& caption) {
  if (HWND sheet = remote::RunIn<HWND>(GetCurrentProcessId(), "sheets.find", caption)) return sheet;
  std::vector<DWORD> asked;
  for (const auto& entry : user::window_registry::OtherWindows()) {
    if (!user::window_registry::SameText(entry.title, caption)) continue;
    if (std::find(asked.begin(), asked.end(), entry.processId) != asked.end()) continue;
    asked.push_back(entry.processId);
    if (HWND sheet = remote::RunIn<HWND>(entry.processId, "sheets.find", caption)) return sheet;
  }
  return nullptr;
}

}  // namespace

HWND SheetTabs(HWND sheet) { return remote::Run<HWND>(sheet, "sheets.tabs", sheet); }

HWND WaitForSheet(const std::u16string& caption, DWORD timeoutMs) {
  HWND sheet = nullptr;
  const bool shown =
      clock::PollUntil([&] { return (sheet = FindSheet(caption)) && WaitIdle(sheet, timeoutMs); },
                       timeoutMs);
  return shown ? sheet : nullptr;
}

SheetInfo ReadSheet(HWND sheet) {
  auto view = remote::Run<user::agent::SheetView>(sheet, "sheets.read", sheet);
  SheetInfo info;
  info.caption = std::move(view.caption);
  for (auto& page : view.pages) info.pages.push_back({std::move(page.title), page.hwnd});
  info.current = view.current;
  info.currentPage = view.currentPage;
  info.applyVisible = view.applyVisible;
  info.applyEnabled = view.applyEnabled;
  info.helpVisible = view.helpVisible;
  info.helpEnabled = view.helpEnabled;
  return info;
}

bool SwitchSheetTab(HWND sheet, int index) {
  return remote::Run<bool>(sheet, "sheets.switch", sheet, index);
}

bool SwitchSheetTab(HWND sheet, const std::u16string& title) {
  const SheetInfo info = ReadSheet(sheet);
  for (size_t i = 0; i < info.pages.size(); ++i)
    if (info.pages[i].title == title) return SwitchSheetTab(sheet, static_cast<int>(i));
  return false;
}

bool PressSheetButton(HWND sheet, SheetButton button) {
  return remote::Run<bool>(sheet, "sheets.press", sheet, ButtonId(button));
}

}  // namespace winplat::testing
