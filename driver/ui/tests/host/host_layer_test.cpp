// The "Card && Ribbon" page's hidden layer button in the document sheet the printer core shows:
// the H layer page's OK reaches the DEVMODE the sheet hands back.
#include <windows.h>
#include <compstui.h>
#include <winspool.h>

#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/windows.h>

#include "card_ribbon_page_ids.h"
#include "layer_page_ids.h"
#include "printer_core/printer_ui.h"
#include "private_devmode.h"
#include "status_monitor_standin.h"
#include "unique_printer.h"

namespace {

namespace fs = std::filesystem;
namespace wt = winplat::testing;
using namespace printer_core;

TEST(HostLayerButton, HLayerSheetStoresIntoTheDocumentSheetsDevmode) {
  wt::ScopedMachine machine;
  const fs::path from = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path to = machine.Root() / "c/Windows/System32/spool/drivers/x64/3";
  fs::create_directories(to);
  for (const char* file : {"TLV820UI.dll", "TLV820RC.dll", "TLV820CL.dll", "TLV820.dll"})
    fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
  v820::testing::StatusMonitorStandIn monitor;
  ASSERT_TRUE(monitor.Started());
  wt::AddPrinter({});
  PRINTER_DEFAULTSW defaults = {.DesiredAccess = PRINTER_ALL_ACCESS};
  UniquePrinterHandle printer;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), &defaults));
  std::shared_ptr<UiDriver> driver = DriverFolderUi()(TEXT("V820"));
  ASSERT_TRUE(driver);
  std::string error;
  std::unique_ptr<UiSession> session =
      UiSession::Start(*driver, printer.Get(), TEXT("V820"), &error);
  ASSERT_TRUE(session) << error;
  CoreDevMode start = session->DevMode();
  auto* startPrivate = reinterpret_cast<PrivateDevmode*>(start.Public() + 1);
  startPrivate->AutoRbCheck = 0;  // no ribbon query, whose answer would be a box
  startPrivate->Ribbon = 5;       // YMCKH
  startPrivate->IsSmEnable = 0;
  const BYTE before = startPrivate->FrontSide.Layers[0].Value;

  auto shown =
      std::async(std::launch::async, [&] { return session->DocumentSheet(nullptr, &start, 0); });
  HWND sheet = wt::WaitForSheet(TEXT("V820 Printing Preferences"));
  ASSERT_TRUE(sheet);
  HWND list = wt::FindControl(sheet, IDC_CARD_LIST);
  HWND cardPage = list ? GetParent(list) : nullptr;
  ASSERT_TRUE(cardPage);
  PostMessageW(cardPage, WM_COMMAND, MAKEWPARAM(IDC_CARD_LAYER_BUTTON, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(cardPage, IDC_CARD_LAYER_BUTTON)));
  HWND layerSheet = wt::WaitForSheet(TEXT("H layer setting"));
  ASSERT_TRUE(layerSheet);
  HWND layerPage = wt::ReadSheet(layerSheet).currentPage;
  HWND edit = GetDlgItem(layerPage, IDC_LAYER_VALUE);
  wt::Click(edit);
  // Once the click is handled: a message sent sooner overtakes the queued input.
  wt::WaitIdle(layerPage);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  wt::TypeText(TEXT("60"));
  wt::WaitIdle(layerPage);
  ASSERT_TRUE(wt::PressSheetButton(layerSheet, wt::SheetButton::Ok));
  wt::WaitIdle(sheet);
  ASSERT_TRUE(wt::PressSheetButton(sheet, wt::SheetButton::Ok));
  const SheetResult result = shown.get();
  EXPECT_EQ(result.result, CPSUI_OK);
  EXPECT_TRUE(result.applied);
  const auto* stored = reinterpret_cast<const PrivateDevmode*>(result.devMode.Public() + 1);
  // From the card page (not a Graphics page) the layer pages' side rule takes the back block
  // when the sides are not exchanged.
  EXPECT_EQ(stored->BackSide.Layers[0].Value, 60);
  EXPECT_EQ(stored->FrontSide.Layers[0].Value, before);
  session.reset();
}

}  // namespace
