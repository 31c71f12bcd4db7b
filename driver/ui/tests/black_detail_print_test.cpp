// The black detail dialog opened from "Graphics(Back)" through the printer core's UI side: the
// monochrome mode chosen there is applied with the sheet, and the back of the two-sided card
// printed with it, read back from the simulated printer, carries black only.
#include <compstui.h>
#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/devices.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/windows.h>

#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "printer_core/printer_core.h"
#include "printer_core/printer_ui.h"
#include "private_devmode.h"
#include "printed_card.h"
#include "status_monitor_standin.h"
#include "v820sim/printer.h"

namespace {

using namespace printer_core;
using printed_card::PanelInk;
namespace wt = winplat::testing;

constexpr SIZEL kCard = {1324, 2112};
constexpr RECTL kBlock = {300, 500, 1000, 1500};

class BlackDetailPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    v820sim::PrinterConfig config = printed_card::UsbPrinterConfig(machine_, "127.82.28.1");
    config.identity[10] = 0;  // YMCKO
    config.identity[14] = 1;  // the duplex unit
    printer_ = printed_card::StartPrinter(config);
    ASSERT_TRUE(printer_);
    wt::AddUsbPrinter({.name = "v820", .socket = config.usb_socket});
    wt::AddPrinter({});
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &handle_, nullptr));
  }
  void TearDown() override {
    if (handle_) ClosePrinter(handle_);
  }

  // The two-sided card of two coloured pages printed with `privateDm`, as the printer read it.
  sim::stream::Stream PrintCard(const PrivateDevmode& privateDm) {
    std::string error;
    std::unique_ptr<PrinterCore> core = PrinterCore::Load(u"TLV820.dll", &error);
    EXPECT_TRUE(core) << error;
    if (!core) return {};
    JobOptions options;
    options.configure = [&privateDm](DEVMODEW& publicDm, BYTE* part) {
      publicDm.dmOrientation = DMORIENT_PORTRAIT;
      publicDm.dmDuplex = DMDUP_VERTICAL;
      std::memcpy(part, &privateDm, sizeof(PrivateDevmode));
      reinterpret_cast<PrivateDevmode*>(part)->AutoRbCheck = 1;
    };
    const Page page{.objects = {RectObject{kBlock, 0x6A7F96}}};
    Document document{.name = u"Card", .pageSize = kCard, .pages = {page, page}};
    const PrintResult result = Print(*core, document, options);
    EXPECT_TRUE(result.ok) << result.failedCall;
    return printed_card::ReadOnlyJob(*printer_);
  }

  wt::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  HANDLE handle_ = nullptr;
};

TEST_F(BlackDetailPrint, MonochromeChosenForTheBackPrintsTheBackInBlackOnly) {
  v820::testing::StatusMonitorStandIn monitor;
  std::string error;
  std::unique_ptr<UiDriver> driver = UiDriver::Load(u"TLV820UI.dll", &error);
  ASSERT_TRUE(driver) << error;
  std::unique_ptr<UiSession> session = UiSession::Start(*driver, handle_, u"V820", &error);
  ASSERT_TRUE(session) << error;
  CoreDevMode start = session->DevMode();
  start.Public()->dmDuplex = DMDUP_VERTICAL;
  auto* startPrivate = reinterpret_cast<PrivateDevmode*>(start.Private());
  startPrivate->AutoRbCheck = 0;
  startPrivate->IsSmEnable = 0;
  startPrivate->HasDuplexUnit = 1;
  startPrivate->UseBack = 0;

  auto shown =
      std::async(std::launch::async, [&] { return session->DocumentSheet(nullptr, &start, 0); });
  HWND sheet = wt::WaitForSheet(DocumentSheetCaption(u"V820"));
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(wt::SwitchSheetTab(sheet, u"Graphics(Back)"));
  HWND page = wt::ReadSheet(sheet).currentPage;
  ASSERT_TRUE(page);
  wt::Click(GetDlgItem(page, 1414));
  HWND dialog = wt::WaitForWindow(u"Detailed setting of BLACK");
  ASSERT_TRUE(dialog && wt::WaitIdle(dialog));
  EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, 1369)).check, static_cast<UINT>(BST_CHECKED));
  wt::Click(GetDlgItem(dialog, 1444));
  wt::WaitIdle(dialog);
  for (int id : {1069, 1070, 1071, 1072, 1192, 1197, 1202, 1452, 1469, 1062, 1063, 1064, 1065, 1464,
                 1466, 1468, 1465, 1467, 1470})
    EXPECT_FALSE(wt::ReadControl(GetDlgItem(dialog, id)).enabled) << id;
  EXPECT_TRUE(wt::ReadControl(GetDlgItem(dialog, 1375)).enabled);
  wt::Click(GetDlgItem(dialog, IDOK));
  wt::WaitIdle(sheet);
  EXPECT_EQ(wt::FindTopWindow(u"Detailed setting of BLACK"), nullptr);
  ASSERT_TRUE(wt::PressSheetButton(sheet, wt::SheetButton::Ok));
  SheetResult result = shown.get();
  ASSERT_EQ(result.result, CPSUI_OK);
  const PrivateDevmode applied = *reinterpret_cast<const PrivateDevmode*>(result.devMode.Private());
  EXPECT_EQ(applied.BackSide.Monochrome, 1);
  EXPECT_EQ(applied.FrontSide.Monochrome, 0);
  session.reset();

  const sim::stream::Stream stream = PrintCard(applied);
  ASSERT_EQ(stream.cards.size(), 1u);
  ASSERT_EQ(stream.cards[0].sides.size(), 2u);
  for (const sim::stream::Side& side : stream.cards[0].sides) {
    SCOPED_TRACE(side.face);
    const bool back = side.face == 2;
    for (const char* colour : {"Yellow", "Magenta", "Cyan"}) {
      if (back) {
        EXPECT_EQ(PanelInk(side, colour), 0) << colour;
      } else {
        EXPECT_GT(PanelInk(side, colour), 0) << colour;
      }
    }
    if (back) {
      EXPECT_GT(PanelInk(side, "Black"), 0);
    }
  }
}

}  // namespace
