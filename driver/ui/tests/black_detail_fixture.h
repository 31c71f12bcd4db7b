// The black detail and halftone dialogs' tests: a sheet's records with the driver's defaults
// (every area the whole card, colour possible), and the black detail dialog shown modally from
// the resource library on a thread of its own.
#pragma once

#include <gtest/gtest.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "black_detail.h"
#include "graphics_dialogs.h"
#include "private_devmode.h"
#include "settings_access.h"
#include "sheet_context.h"
#include "dialog_test_helpers.h"
#include "ui_module.h"
#include "unique_handle.h"
#include <wide_string.h>

namespace black_detail_test {

namespace wt = winplat::testing;
using dialog_test::SavePicture;

inline constexpr const WCHAR* kTitle = TEXT("Detailed setting of BLACK");

inline WideString Text(HWND dialog, int id) {
  return wt::ReadControl(GetDlgItem(dialog, id)).text;
}
inline bool Enabled(HWND dialog, int id) {
  return wt::ReadControl(GetDlgItem(dialog, id)).enabled;
}

// Replaces an edit's text as a user does: a click into it, everything selected, typed over.
// The edit must be enabled, or the typing goes elsewhere.
inline void TypeInto(HWND dialog, int id, const WideString& text) {
  HWND edit = GetDlgItem(dialog, id);
  EXPECT_TRUE(wt::ReadControl(edit).enabled) << id;
  wt::Click(edit);
  // Once the click is handled: a message sent sooner overtakes the queued input.
  wt::WaitIdle(dialog);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  if (text.empty())
    wt::SendKey(VK_DELETE);
  else
    wt::TypeText(text);
  wt::WaitIdle(dialog);
}

// The black detail dialog on a thread of its own.
class BlackDetailRun {
 public:
  explicit BlackDetailRun(PageParam* param)
      : ended_(result_.get_future()), thread_([=, this] {
          result_.set_value(
              DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(kBlackDetailDialogTemplate),
                              nullptr, BlackDetailDialogProc, reinterpret_cast<LPARAM>(param)));
        }) {}
  ~BlackDetailRun() { Join(); }
  HWND Wait() {
    dialog_ = wt::WaitForWindow(kTitle);
    return dialog_ && wt::WaitIdle(dialog_) ? dialog_ : nullptr;
  }
  // The dialog's result once it has ended; a dialog still open after a while is a failure,
  // and is then closed with whatever boxes it shows.
  INT_PTR Join() {
    if (!thread_.joinable()) return result_value_;
    if (ended_.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the dialog is still open";
      for (const auto& box : wt::OpenMessageBoxes()) wt::AnswerMessageBox(box.hwnd, IDOK);
      if (HWND halftone = wt::FindTopWindow(TEXT("Halftone Setting")))
        PostMessageW(halftone, WM_COMMAND, IDCANCEL, 0);
      if (dialog_) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
    }
    thread_.join();
    result_value_ = ended_.get();
    return result_value_;
  }

 private:
  std::promise<INT_PTR> result_;
  std::future<INT_PTR> ended_;
  INT_PTR result_value_ = -2;
  HWND dialog_ = nullptr;
  std::thread thread_;
};

class BlackDetailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResourceLibrary = LoadLibraryW(TEXT("TLV820RC.dll"));
    ASSERT_NE(ResourceLibrary, nullptr);
    ASSERT_EQ(SetPrivateDevmodeDefaults(nullptr, dm_.get()), S_OK);
    dm_->Unit = 2;
    dm_->Resolution = 600;
    dm_->UseBack = 0;
    publicDm_.dmSize = sizeof(DEVMODEW);
    publicDm_.dmOrientation = DMORIENT_LANDSCAPE;
    publicDm_.dmPrintQuality = 600;
    publicDm_.dmYResolution = 600;
    publicDm_.dmDuplex = DMDUP_SIMPLEX;
    context_.PrivateDm = dm_.get();
    context_.PublicDm = &publicDm_;
    context_.ActivePage = 2;
    BuildNamedSettingTable(&context_);
    for (SideSettings* side : {&dm_->FrontSide, &dm_->BackSide}) {
      side->ColorAllowed = 1;
      side->Monochrome = 0;
      side->BlackArea = {0, 0, 2112, 1324};
      for (Rect16& area : side->NoBlackAreas) area = {0, 0, 2112, 1324};
    }
  }
  void TearDown() override { UniqueModule::CloseHeld(ResourceLibrary); }

  SideSettings& Front() { return dm_->FrontSide; }

  wt::ScopedMachine machine_;
  std::unique_ptr<PrivateDevmode> dm_ = std::make_unique<PrivateDevmode>();
  DEVMODEW publicDm_ = {};
  SheetContext context_ = {};
};

}  // namespace black_detail_test
