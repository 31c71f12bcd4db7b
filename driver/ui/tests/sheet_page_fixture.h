// The fixture of the document page tests: a sheet of the plug-in's pages shown by the property
// sheet on a thread of its own, and what a user does and reads on the page shown.
#pragma once

#include <windows.h>
#include <wide_string.h>
#include <commctrl.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/windows.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "status_monitor_standin.h"
#include "test_files.h"
#include "ui_fixture.h"

namespace ui_test {

class SheetPageTest : public UiPluginTest {
 protected:
  static constexpr WCHAR kCaption[] = TEXT("V820 Printing Preferences");
  // Ample for a sheet's pages to initialise on a loaded machine under a sanitizer.
  static constexpr DWORD kSheetWaitMs = 120000;

  void TearDown() override {
    CloseSheet();
    UiPluginTest::TearDown();
  }

  // Cancels the sheet shown and ends the plug-in's sheet.
  void CloseSheet() {
    Close(false);
    if (sheet_ && sheet_->Context()) Call(*sheet_, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
    sheet_.reset();
  }

  // Shows the property sheet of `records` on a thread of its own; false when it did not show.
  bool ShowRecords(std::vector<PROPSHEETPAGEW> records) {
    records_ = std::move(records);
    header_.dwSize = sizeof(header_);
    header_.dwFlags = PSH_PROPSHEETPAGE;
    header_.pszCaption = kCaption;
    header_.nPages = static_cast<UINT>(records_.size());
    header_.ppsp = records_.data();
    shown_ = std::async(std::launch::async, [this] { return PropertySheetW(&header_); });
    window_ = winplat::testing::WaitForSheet(kCaption, kSheetWaitMs);
    return window_ != nullptr;
  }

  // Presses OK or Cancel and waits for the sheet's end. A sheet that had not shown yet when
  // the test gave up on it is found and cancelled, so that nothing of it outlives the test.
  void Close(bool ok) {
    if (!shown_.valid()) return;
    if (!window_) window_ = winplat::testing::WaitForSheet(kCaption, kSheetWaitMs);
    if (window_)
      winplat::testing::PressSheetButton(
          window_, ok ? winplat::testing::SheetButton::Ok : winplat::testing::SheetButton::Cancel);
    EXPECT_EQ(shown_.wait_for(std::chrono::minutes(5)), std::future_status::ready);
    if (shown_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) shown_.get();
    window_ = nullptr;
  }

  HWND Control(int id) const { return GetDlgItem(page_, id); }
  void Click(int id) {
    winplat::testing::Click(Control(id));
    winplat::testing::WaitIdle(window_);
  }
  // Selects the entry as the list tells the page (the test's list opener can find another
  // combo box's hidden list of this page first).
  bool Choose(int id, const WCHAR* text) {
    const LRESULT item = SendMessageW(Control(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(text));
    if (item == CB_ERR) return false;
    SendMessageW(Control(id), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Control(id)));
    return true;
  }
  bool Enabled(int id) const { return winplat::testing::ReadControl(Control(id)).enabled; }
  bool Checked(int id) const {
    return winplat::testing::ReadControl(Control(id)).check == BST_CHECKED;
  }
  WideString Text(int id) const { return winplat::testing::ReadControl(Control(id)).text; }
  PrivateDevmode& Dm() { return *sheet_->privateDm; }
  DEVMODEW& Pub() { return sheet_->publicDm; }

  void SavePicture(const std::string& name) { dialog_test::SavePicture(window_, name); }

  v820::testing::StatusMonitorStandIn monitor_;
  std::unique_ptr<Sheet> sheet_;
  std::vector<PROPSHEETPAGEW> records_;
  PROPSHEETHEADERW header_ = {};
  std::future<INT_PTR> shown_;
  HWND window_ = nullptr;
  HWND page_ = nullptr;
};

}  // namespace ui_test
