// The "Graphics" page through the printer core's UI side: a brightness set there and applied
// with OK reaches the job's DEVMODE, and the card printed with it, read back from the
// simulated printer, carries less colour ink than the same card at brightness 0.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/trees.h>
#include <winplat_testing/windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics_page_ids.h"
#include "printed_card.h"
#include "private_devmode.h"
#include "status_monitor_standin.h"

namespace {

using namespace printer_core;

constexpr SIZEL kCard = {1324, 2112};
constexpr RECTL kBlock = {300, 500, 1000, 1500};

// The base fixture supplies printer_, machine_ and handle_. The simulated USB printer is started
// before the V820 is opened, and the macros end SetUp when either step fails fatally, as such a
// failure would otherwise return only from the helper.
class GraphicsPagePrint : public printed_card::UsbPrinterTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartUsbPrinter(printed_card::UsbPrinterConfig(machine_)));
    ASSERT_NO_FATAL_FAILURE(OpenV820());
  }

  // The card's block printed with `privateDm`; the sums of its Y, M and C plane bytes.
  std::vector<long long> PrintBlock(PrinterCore& core, const PrivateDevmode& privateDm) {
    // Taken before printing, so that ReadNewJob can tell the file this job adds from those already
    // there.
    const std::vector<std::string> before = printer_->JobFiles();
    // The bytes 6A, 7F and 96 are all mid-range, so the block's colour has room to get lighter in
    // each channel.
    Document document{.name = TEXT("Card"), .pageSize = kCard,
                      .pages = {Page{.objects = {RectObject{kBlock, 0x6A7F96}}}}};
    const PrintResult result =
        Print(core, document, printed_card::JobWith(privateDm, DMDUP_SIMPLEX));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. An empty result then fails the caller's size checks.
    EXPECT_TRUE(result.ok) << result.failedCall;
    const sim::stream::Stream stream = printed_card::ReadNewJob(*printer_, before);
    if (stream.cards.empty() || stream.cards[0].sides.empty()) return {};
    std::vector<long long> sums;
    for (const char* name : {"Yellow", "Magenta", "Cyan"})
      sums.push_back(printed_card::PanelInk(stream.cards[0].sides[0], name));
    return sums;
  }
};

TEST_F(GraphicsPagePrint, BrightnessSetOnThePageLightensThePrintedFront) {
  v820::testing::StatusMonitorStandIn monitor;
  printed_card::DocumentSheetRun run(handle_.Get());
  ASSERT_TRUE(run.Started());
  HWND page = run.Show(TEXT("Graphics"));
  ASSERT_TRUE(page);
  HWND sheet = run.Sheet();
  HWND styles = GetDlgItem(page, IDC_GRAPHICS_COLOR_STYLE_LIST);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand; without it the page
  // would not learn of the new style.
  SendMessageW(styles, CB_SETCURSEL, 2, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_GRAPHICS_COLOR_STYLE_LIST, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(styles));
  EXPECT_TRUE(winplat::testing::MoveTrackbar(GetDlgItem(page, IDC_GRAPHICS_BRIGHTNESS_BAR), 50));
  winplat::testing::WaitIdle(sheet);
  const std::optional<PrivateDevmode> applied = run.PressOk();
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->FrontSide.ColorStyle, 2);
  EXPECT_EQ(applied->FrontSide.Brightness, 50);
  EXPECT_EQ(applied->FrontSide.ColorPresets[2].Brightness, 50);

  std::string error;
  std::unique_ptr<PrinterCore> core = PrinterCore::Load(TEXT("TLV820.dll"), &error);
  ASSERT_TRUE(core) << error;
  const std::vector<long long> lighter = PrintBlock(*core, *applied);
  // The copy differs in the side's own Brightness alone; ColorPresets[2].Brightness stays 50. The
  // difference in ink therefore comes from the side's value.
  PrivateDevmode plain = *applied;
  plain.FrontSide.Brightness = 0;
  const std::vector<long long> normal = PrintBlock(*core, plain);
  ASSERT_EQ(lighter.size(), 3u);
  ASSERT_EQ(normal.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // A plane without ink could not get lighter, so the baseline must have some in all three.
    EXPECT_GT(normal[i], 0);
    EXPECT_LT(lighter[i], normal[i]);
  }
}

}  // namespace
