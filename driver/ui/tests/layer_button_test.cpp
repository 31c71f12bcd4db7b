// The "Card && Ribbon" page's hidden layer button in TLV820UI.dll as the core loads it: the H
// layer page in a sheet of its own over the page, its OK stored and the page marked changed.
#include <winplat_testing/dialogs.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/windows.h>

#include <chrono>
#include <future>
#include <memory>

#include "card_ribbon_page_ids.h"
#include "layer_page_ids.h"
#include "status_monitor_standin.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

namespace wt = winplat::testing;

class LayerButton : public UiPluginTest {
 protected:
  void SetUp() override {
    UiPluginTest::SetUp();
    sheet_ = std::make_unique<Sheet>(printer_.Get());
    sheet_->privateDm->AutoRbCheck = 0;  // no ribbon query, whose answer would be a box
    sheet_->privateDm->Ribbon = 5;       // YMCKH
    sheet_->publicDm.dmDuplex = DMDUP_SIMPLEX;
    ASSERT_EQ(Publish(), S_OK);
  }
  void TearDown() override {
    // A sheet that showed late is found and cancelled: nothing of it outlives the test.
    if (!window_ && shown_.valid()) window_ = wt::WaitForSheet(TEXT("V820 Printing Preferences"));
    if (window_) wt::PressSheetButton(window_, wt::SheetButton::Cancel);
    if (shown_.valid()) {
      EXPECT_EQ(shown_.wait_for(std::chrono::minutes(5)), std::future_status::ready);
    }
    if (sheet_ && sheet_->Context()) Call(*sheet_, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
    sheet_.reset();
    UiPluginTest::TearDown();
  }

  // The "Card && Ribbon" page alone in a sheet; false when it did not show.
  bool Show() {
    if (Open(*sheet_) != S_OK || !sheet_->Context()) return false;
    record_ = sheet_->compstui.pages.front().page;
    header_.dwSize = sizeof(header_);
    header_.dwFlags = PSH_PROPSHEETPAGE;
    header_.pszCaption = TEXT("V820 Printing Preferences");
    header_.nPages = 1;
    header_.ppsp = &record_;
    shown_ = std::async(std::launch::async, [this] { return PropertySheetW(&header_); });
    window_ = wt::WaitForSheet(TEXT("V820 Printing Preferences"));
    HWND list = window_ ? wt::FindControl(window_, IDC_CARD_LIST) : nullptr;
    page_ = list ? GetParent(list) : nullptr;
    return page_ != nullptr;
  }

  v820::testing::StatusMonitorStandIn monitor_;
  std::unique_ptr<Sheet> sheet_;
  PROPSHEETPAGEW record_ = {};
  PROPSHEETHEADERW header_ = {};
  std::future<INT_PTR> shown_;
  HWND window_ = nullptr;
  HWND page_ = nullptr;
};

TEST_F(LayerButton, OpensTheHLayerPageAndMarksThePageChanged) {
  ASSERT_TRUE(Show());
  EXPECT_FALSE(wt::ReadControl(GetDlgItem(page_, IDC_CARD_LAYER_BUTTON)).visible);
  EXPECT_FALSE(wt::ReadSheet(window_).applyEnabled);
  const BYTE before = sheet_->privateDm->BackSide.Layers[0].Value;
  PostMessageW(page_, WM_COMMAND, MAKEWPARAM(IDC_CARD_LAYER_BUTTON, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page_, IDC_CARD_LAYER_BUTTON)));
  HWND layerSheet = wt::WaitForSheet(TEXT("H layer setting"));
  ASSERT_NE(layerSheet, nullptr);
  const wt::SheetInfo info = wt::ReadSheet(layerSheet);
  ASSERT_EQ(info.pages.size(), 1u);
  EXPECT_EQ(info.pages[0].title, TEXT("H layer setting"));
  HWND layerPage = info.currentPage;
  EXPECT_EQ(wt::WindowText(layerPage), TEXT("V820_H layer setting"));
  HWND edit = GetDlgItem(layerPage, IDC_LAYER_VALUE);
  wt::Click(edit);
  // Once the click is handled: a message sent sooner overtakes the queued input.
  wt::WaitIdle(layerPage);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  wt::TypeText(TEXT("33"));
  wt::WaitIdle(layerPage);
  EXPECT_EQ(sheet_->privateDm->BackSide.Layers[0].Value, before) << "stored only by OK";
  ASSERT_TRUE(wt::PressSheetButton(layerSheet, wt::SheetButton::Ok));
  wt::WaitIdle(window_);
  EXPECT_TRUE(wt::ReadSheet(window_).applyEnabled) << "the page is marked changed";
  // The card page is not a Graphics page: the layer pages' side rule takes the back block
  // when the sides are not exchanged.
  EXPECT_EQ(sheet_->privateDm->BackSide.Layers[0].Value, 33);
  EXPECT_EQ(sheet_->privateDm->FrontSide.Layers[0].Value, before);
}

}  // namespace
}  // namespace ui_test
