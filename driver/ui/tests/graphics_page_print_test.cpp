// The "Graphics" page through the printer core's UI side: a brightness set there and applied
// with OK reaches the job's DEVMODE, and the card printed with it, read back from the
// simulated printer, carries less colour ink than the same card at brightness 0.
#include <commctrl.h>
#include <compstui.h>
#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/devices.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/trees.h>
#include <winplat_testing/windows.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "printer_core/printer_core.h"
#include "printer_core/printer_ui.h"
#include "private_devmode.h"
#include "printed_card.h"
#include "status_monitor_standin.h"
#include "v820sim/printer.h"

namespace {

using namespace printer_core;

constexpr SIZEL kCard = {1324, 2112};
constexpr RECTL kBlock = {300, 500, 1000, 1500};

class GraphicsPagePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    const v820sim::PrinterConfig config =
        printed_card::UsbPrinterConfig(machine_, "127.82.27.1");
    printer_ = printed_card::StartPrinter(config);
    ASSERT_TRUE(printer_);
    winplat::testing::AddUsbPrinter({.name = "v820", .socket = config.usb_socket});
    winplat::testing::AddPrinter({});
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &handle_, nullptr));
  }
  void TearDown() override {
    if (handle_) ClosePrinter(handle_);
  }

  // The card's block printed with `privateDm`; the sums of its Y, M and C plane bytes.
  std::vector<long long> PrintBlock(PrinterCore& core, const PrivateDevmode& privateDm) {
    const std::vector<std::string> before = printer_->JobFiles();
    JobOptions options;
    options.configure = [&privateDm](DEVMODEW& publicDm, BYTE* part) {
      publicDm.dmOrientation = DMORIENT_PORTRAIT;
      publicDm.dmDuplex = DMDUP_SIMPLEX;
      std::memcpy(part, &privateDm, sizeof(PrivateDevmode));
      // The printer's ribbon is taken, so no ribbon question holds the job.
      reinterpret_cast<PrivateDevmode*>(part)->AutoRbCheck = 1;
    };
    Document document{.name = u"Card", .pageSize = kCard,
                      .pages = {Page{.objects = {RectObject{kBlock, 0x6A7F96}}}}};
    const PrintResult result = Print(core, document, options);
    EXPECT_TRUE(result.ok) << result.failedCall;
    const std::vector<std::string> files = printer_->WaitForJobFiles(before.size() + 1, 10000);
    std::string job;
    for (const std::string& file : files)
      if (std::find(before.begin(), before.end(), file) == before.end()) job = file;
    if (files.size() != before.size() + 1 || job.empty()) {
      ADD_FAILURE() << files.size() - before.size() << " jobs reached the printer";
      return {};
    }
    const sim::stream::Stream stream = printed_card::ReadJobFile(job);
    if (stream.cards.empty() || stream.cards[0].sides.empty()) return {};
    std::vector<long long> sums;
    for (const char* name : {"Yellow", "Magenta", "Cyan"})
      sums.push_back(printed_card::PanelInk(stream.cards[0].sides[0], name));
    return sums;
  }

  winplat::testing::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  HANDLE handle_ = nullptr;
};

TEST_F(GraphicsPagePrint, BrightnessSetOnThePageLightensThePrintedFront) {
  v820::testing::StatusMonitorStandIn monitor;
  std::string error;
  std::unique_ptr<UiDriver> driver = UiDriver::Load(u"TLV820UI.dll", &error);
  ASSERT_TRUE(driver) << error;
  std::unique_ptr<UiSession> session = UiSession::Start(*driver, handle_, u"V820", &error);
  ASSERT_TRUE(session) << error;
  CoreDevMode start = session->DevMode();
  auto* startPrivate = reinterpret_cast<PrivateDevmode*>(start.Private());
  startPrivate->AutoRbCheck = 0;
  startPrivate->IsSmEnable = 0;

  auto shown =
      std::async(std::launch::async, [&] { return session->DocumentSheet(nullptr, &start, 0); });
  HWND sheet = winplat::testing::WaitForSheet(DocumentSheetCaption(u"V820"));
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(winplat::testing::SwitchSheetTab(sheet, u"Graphics"));
  HWND page = winplat::testing::ReadSheet(sheet).currentPage;
  ASSERT_TRUE(page);
  HWND styles = GetDlgItem(page, 1463);
  SendMessageW(styles, CB_SETCURSEL, 2, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(1463, CBN_SELCHANGE), reinterpret_cast<LPARAM>(styles));
  EXPECT_TRUE(winplat::testing::MoveTrackbar(GetDlgItem(page, 1061), 50));
  winplat::testing::WaitIdle(sheet);
  ASSERT_TRUE(winplat::testing::PressSheetButton(sheet, winplat::testing::SheetButton::Ok));
  SheetResult result = shown.get();
  ASSERT_EQ(result.result, CPSUI_OK);
  PrivateDevmode applied = *reinterpret_cast<const PrivateDevmode*>(result.devMode.Private());
  EXPECT_EQ(applied.FrontSide.ColorStyle, 2);
  EXPECT_EQ(applied.FrontSide.Brightness, 50);
  EXPECT_EQ(applied.FrontSide.ColorPresets[2].Brightness, 50);
  session.reset();

  std::unique_ptr<PrinterCore> core = PrinterCore::Load(u"TLV820.dll", &error);
  ASSERT_TRUE(core) << error;
  const std::vector<long long> lighter = PrintBlock(*core, applied);
  PrivateDevmode plain = applied;
  plain.FrontSide.Brightness = 0;
  const std::vector<long long> normal = PrintBlock(*core, plain);
  ASSERT_EQ(lighter.size(), 3u);
  ASSERT_EQ(normal.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(normal[i], 0);
    EXPECT_LT(lighter[i], normal[i]);
  }
}

}  // namespace
