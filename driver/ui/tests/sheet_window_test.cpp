// The document pages as a property sheet shows them: made from the resource library's
// templates, activated by their tabs, applied by the sheet's buttons.
#include <winplat_testing/pictures.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/windows.h>

#include <future>
#include <string>
#include <vector>

#include "status_monitor_standin.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

TEST_F(UiPluginTest, TheDocumentPagesWorkInAPropertySheet) {
  if (!GetModuleHandleW(TEXT("TLV820RC.dll"))) GTEST_SKIP() << "no resource library";
  v820::testing::StatusMonitorStandIn monitor;
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer_.Get());
  sheet.publicDm.dmDuplex = DMDUP_VERTICAL;
  // No printer answers on the port: the Card && Ribbon page would say so in a message box.
  sheet.privateDm->AutoRbCheck = 0;
  ASSERT_EQ(Open(sheet), S_OK);
  SheetContext* context = sheet.Context();
  ASSERT_NE(context, nullptr);

  std::vector<PROPSHEETPAGEW> pages;
  for (const auto& added : sheet.compstui.pages) pages.push_back(added.page);
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.pszCaption = TEXT("V820 Printing Preferences");
  header.nPages = static_cast<UINT>(pages.size());
  header.ppsp = pages.data();
  std::future<INT_PTR> shown =
      std::async(std::launch::async, [&header] { return PropertySheetW(&header); });

  HWND window = winplat::testing::WaitForSheet(TEXT("V820 Printing Preferences"));
  ASSERT_NE(window, nullptr);
  const winplat::testing::SheetInfo info = winplat::testing::ReadSheet(window);
  ASSERT_EQ(info.pages.size(), 4u);
  EXPECT_EQ(info.pages[0].title, TEXT("Card && Ribbon"));
  EXPECT_EQ(context->ActivePage, 1u);
  EXPECT_TRUE(winplat::testing::SaveWindowPng(
      window, winplat::testing::TestPicturePath("document_sheet.png").string()));

  const DWORD active[] = {2, 3, 4, 1};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(winplat::testing::SwitchSheetTab(window, (i + 1) % 4));
    EXPECT_EQ(context->ActivePage, active[i]);
  }
  // OK applies every page that was shown; the Card && Ribbon page pushes.
  ASSERT_TRUE(winplat::testing::PressSheetButton(window, winplat::testing::SheetButton::Ok));
  ASSERT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(shown.get(), 1);
  ASSERT_FALSE(core_->pushes.empty());
  EXPECT_EQ(core_->pushes.back()[0], (std::pair<std::string, std::string>("Duplex", "VERTICAL")));
  EXPECT_EQ(sheet.compstui.results.size(), 4u);
  EXPECT_EQ(monitor.Messages(4).size(), 4u);
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

}  // namespace
}  // namespace ui_test
