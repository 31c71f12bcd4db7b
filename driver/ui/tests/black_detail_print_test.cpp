// The black detail dialog opened from "Graphics(Back)" through the printer core's UI side: the
// monochrome mode chosen there is applied with the sheet, and the back of the two-sided card
// printed with it, read back from the simulated printer, carries black only.
#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/windows.h>

#include <memory>
#include <optional>
#include <string>

#include "black_detail_ids.h"
#include "graphics_page_ids.h"
#include "printed_card.h"
#include "printercomm/identity_block.h"
#include "private_devmode.h"
#include "status_monitor_standin.h"

namespace {

using namespace printer_core;
using printed_card::PanelInk;
namespace wt = winplat::testing;

// Width, then height: the card stands upright.
constexpr SIZEL kCard = {1324, 2112};
// Left, top, right, bottom: a block 700 wide and 1000 high that lies wholly inside the 1324 by
// 2112 card.
constexpr RECTL kBlock = {300, 500, 1000, 1500};

class BlackDetailPrint : public printed_card::UsbPrinterTest {
 protected:
  void SetUp() override {
    v820sim::PrinterConfig config = printed_card::UsbPrinterConfig(machine_);
    printercomm::PrinterIdentityBlock& identity =
        printercomm::IdentityBlockIn(config.identity.data());
    identity.ribbonType = 0;     // YMCKO
    identity.duplexUnit[0] = 1;  // fitted
    // A fatal failure inside a helper only leaves that helper; the wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(StartUsbPrinter(config));
    ASSERT_NO_FATAL_FAILURE(OpenV820());
  }

  // The two-sided card of two coloured pages printed with `privateDm`, as the printer read it.
  sim::stream::Stream PrintCard(const PrivateDevmode& privateDm) {
    std::string error;
    std::unique_ptr<PrinterCore> core = PrinterCore::Load(TEXT("TLV820.dll"), &error);
    EXPECT_TRUE(core) << error;
    // The ASSERT macros cannot be used in a function that returns a value, so a failed load is
    // recorded above and an empty stream returned before the core is dereferenced.
    if (!core) return {};
    const Page page{.objects = {RectObject{kBlock, 0x6A7F96}}};
    // Both pages are the same object, so a difference between the printed sides comes from the
    // settings and not from the drawing.
    Document document{.name = TEXT("Card"), .pageSize = kCard, .pages = {page, page}};
    const PrintResult result =
        Print(*core, document, printed_card::JobWith(privateDm, DMDUP_VERTICAL));
    EXPECT_TRUE(result.ok) << result.failedCall;
    return printed_card::ReadOnlyJob(*printer_);
  }
};

TEST_F(BlackDetailPrint, MonochromeChosenForTheBackPrintsTheBackInBlackOnly) {
  v820::testing::StatusMonitorStandIn monitor;
  printed_card::DocumentSheetRun run(handle_.Get());
  ASSERT_TRUE(run.Started());
  // Two-sided printing and the fitted duplex unit are set in the starting settings before the back
  // page is shown.
  run.Start().Public()->dmDuplex = DMDUP_VERTICAL;
  PrivateDevmode& startPrivate = run.StartPrivate();
  startPrivate.HasDuplexUnit = 1;
  startPrivate.UseBack = 0;

  HWND page = run.Show(TEXT("Graphics(Back)"));
  ASSERT_TRUE(page);
  HWND sheet = run.Sheet();
  wt::Click(GetDlgItem(page, IDC_GRAPHICS_BLACK_BUTTON));
  HWND dialog = wt::WaitForWindow(TEXT("Detailed setting of BLACK"));
  ASSERT_TRUE(dialog && wt::WaitIdle(dialog));
  // Colour mode has to be the starting state, or the click on monochrome below would prove
  // nothing.
  EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_BLACK_COLOR_MODE)).check,
            static_cast<UINT>(BST_CHECKED));
  wt::Click(GetDlgItem(dialog, IDC_BLACK_MONOCHROME_MODE));
  wt::WaitIdle(dialog);
  // Area, method, object and level controls must all be disabled once monochrome is chosen; the id
  // in the message tells which one was not.
  for (int id : {IDC_BLACK_AREA_LEFT, IDC_BLACK_AREA_TOP, IDC_BLACK_AREA_WIDTH,
                 IDC_BLACK_AREA_HEIGHT, IDC_NO_BLACK1_CHECK, IDC_NO_BLACK2_CHECK,
                 IDC_NO_BLACK3_CHECK, IDC_BLACK_METHOD_K_ONLY, IDC_BLACK_METHOD_CMY_K,
                 IDC_BLACK_OBJECT_TEXT, IDC_BLACK_OBJECT_FIGURE, IDC_BLACK_OBJECT_MONO_IMAGE,
                 IDC_BLACK_OBJECT_COLOR_IMAGE, IDC_BLACK_LEVEL_R_BAR, IDC_BLACK_LEVEL_G_BAR,
                 IDC_BLACK_LEVEL_B_BAR, IDC_BLACK_LEVEL_R, IDC_BLACK_LEVEL_G, IDC_BLACK_LEVEL_B})
    EXPECT_FALSE(wt::ReadControl(GetDlgItem(dialog, id)).enabled) << id;
  // Halftone is the exception and stays available in monochrome mode.
  EXPECT_TRUE(wt::ReadControl(GetDlgItem(dialog, IDC_BLACK_HALFTONE_BUTTON)).enabled);
  wt::Click(GetDlgItem(dialog, IDOK));
  // Lets the sheet finish handling the closed dialog before the test looks for leftovers and
  // presses OK.
  wt::WaitIdle(sheet);
  EXPECT_EQ(wt::FindTopWindow(TEXT("Detailed setting of BLACK")), nullptr);
  const std::optional<PrivateDevmode> applied = run.PressOk();
  // Stops here when the sheet returned no settings, since the lines below dereference them.
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->BackSide.Monochrome, 1);
  // The choice was made from the back's page, so the front must keep its colour mode.
  EXPECT_EQ(applied->FrontSide.Monochrome, 0);

  const sim::stream::Stream stream = PrintCard(*applied);
  // Fatal, because the sides of card 0 are read next; two pages must have become one card with two
  // sides.
  ASSERT_EQ(stream.cards.size(), 1u);
  ASSERT_EQ(stream.cards[0].sides.size(), 2u);
  for (const sim::stream::Side& side : stream.cards[0].sides) {
    SCOPED_TRACE(side.face);
    // Face 2 is the back. The front serves as the control: the same block leaves colour ink there,
    // so zero ink on the back is the work of the monochrome mode.
    const bool back = side.face == 2;
    for (const char* colour : {"Yellow", "Magenta", "Cyan"}) {
      if (back) {
        EXPECT_EQ(PanelInk(side, colour), 0) << colour;
      } else {
        EXPECT_GT(PanelInk(side, colour), 0) << colour;
      }
    }
    if (back) {
      // Without this check a blank back would pass, as it has no colour ink either.
      EXPECT_GT(PanelInk(side, "Black"), 0);
    }
  }
}

}  // namespace
