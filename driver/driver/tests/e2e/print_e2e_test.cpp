// Printing end to end: documents through the printer core stand-in, the real plug-in and the
// real format library, delivered by the spooler over USB to the simulated printer; the print
// data it received read back as it reads it.
#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/clock.h>
#include <winplat_testing/devices.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "printer_core/printer_core.h"
#include "printed_card.h"
#include "printercomm/identity_block.h"
#include "private_devmode.h"
#include "status_monitor_standin.h"
#include "v820sim/printer.h"
#include <wide_string.h>

namespace {

using namespace printer_core;
using sim::stream::Card;
using sim::stream::Panel;
using sim::stream::Side;

constexpr SIZEL kCard = {1324, 2112};
constexpr ULONG kBlack = 0x000000;
constexpr ULONG kRed = 0xFF0000;
constexpr BYTE kRibbonYmck = 0;
constexpr BYTE kRibbonKo = 4;

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrinter(kRibbonYmck));
    winplat::testing::AddUsbPrinter({.name = "v820", .socket = UsbSocket()});
    winplat::testing::AddPrinter({});
    std::string error;
    core_ = PrinterCore::Load(TEXT("TLV820.dll"), &error);
    ASSERT_NE(core_, nullptr) << error;
  }

  std::string UsbSocket() const { return printed_card::UsbSocket(machine_); }

  // The printer on USB001 holding `ribbon`, in place of the one before. It serves no network
  // port that another test could want.
  void StartPrinter(BYTE ribbon) {
    printer_.reset();
    v820sim::PrinterConfig config = printed_card::UsbPrinterConfig(machine_);
    printercomm::IdentityBlockIn(config.identity.data()).ribbonType = ribbon;
    printer_ = printed_card::StartPrinter(config);
    ASSERT_TRUE(printer_);
  }

  static PrintResult Run(PrinterCore& core, std::vector<Page> pages,
                         std::function<void(DEVMODEW&, PrivateDevmode&)> edit) {
    JobOptions options;
    options.configure = [edit](DEVMODEW& publicDm, BYTE* privateDm) {
      publicDm.dmOrientation = DMORIENT_PORTRAIT;
      publicDm.dmDuplex = DMDUP_SIMPLEX;
      if (edit) edit(publicDm, *reinterpret_cast<PrivateDevmode*>(privateDm));
    };
    Document document{.name = TEXT("Card"), .pageSize = kCard, .pages = std::move(pages)};
    return printer_core::Print(core, document, options);
  }

  // The stream of the job the printer received, which has left the spooler's queue.
  sim::stream::Stream Received() {
    EXPECT_TRUE(winplat::testing::PrinterJobs(TEXT("V820")).empty()) << "the job was not delivered";
    return printed_card::ReadOnlyJob(*printer_);
  }

  // Prints the pages and reads back what reached the printer.
  sim::stream::Stream Print(std::vector<Page> pages,
                            std::function<void(DEVMODEW&, PrivateDevmode&)> edit = nullptr) {
    const PrintResult result = Run(*core_, std::move(pages), edit);
    EXPECT_TRUE(result.ok) << result.failedCall;
    return Received();
  }

  winplat::testing::ScopedMachine machine_;
  // The plug-in tells the status monitor, which mostly does not run here, so each message is
  // tried for half a second: on a faster clock, where the printer's answers over USB keep half
  // a second of real time.
  winplat::testing::ScopedClockScale clock_{2};
  std::unique_ptr<v820sim::Printer> printer_;
  std::unique_ptr<PrinterCore> core_;
};

Page With(std::vector<PageObject> objects) { return Page{.objects = std::move(objects)}; }
RectObject Block(RECTL rect, ULONG color) { return RectObject{rect, color}; }

const Panel* PanelNamed(const Side& side, const char* name) {
  for (const Panel& panel : side.panels)
    if (panel.header.name == name) return &panel;
  return nullptr;
}

// Dots of the panel with ink inside the rectangle of the page, which may have gone out turned
// by 180 degrees: the larger of the two counts.
long InkIn(const Panel* panel, RECTL r) {
  if (panel == nullptr) return 0;
  const LONG w = panel->header.width;
  const LONG h = panel->header.height;
  auto count = [&](RECTL a) {
    long n = 0;
    for (LONG y = std::max<LONG>(a.top, 0); y < std::min<LONG>(a.bottom, h); ++y)
      for (LONG x = std::max<LONG>(a.left, 0); x < std::min<LONG>(a.right, w); ++x) {
        const size_t at = static_cast<size_t>(y) * w + x;
        if (at < panel->plane.size() && panel->plane[at] > 128) ++n;
      }
    return n;
  };
  return std::max(count(r), count({w - r.right, h - r.bottom, w - r.left, h - r.top}));
}

constexpr RECTL kTextArea = {200, 300, 200 + 10 * 24, 300 + 32};
constexpr RECTL kBlockArea = {400, 900, 700, 1200};
constexpr long kBlockDots = 300 * 300;
constexpr RECTL kOtherArea = {100, 100, 300, 300};

TEST_F(PrintTest, BlackTextLandsInKOnly) {
  TextObject text{
      .origin = {kTextArea.left, kTextArea.top}, .text = TEXT("BLACKTEXTS"), .color = kBlack};
  const auto stream = Print({With({text})});
  ASSERT_EQ(stream.cards.size(), 1u);
  ASSERT_FALSE(stream.cards[0].sides.empty());
  const Side& side = stream.cards[0].sides[0];
  EXPECT_GT(InkIn(PanelNamed(side, "Black"), kTextArea), 0);
  for (const char* name : {"Yellow", "Magenta", "Cyan"})
    EXPECT_EQ(InkIn(PanelNamed(side, name), kTextArea), 0) << name;
}

TEST_F(PrintTest, RedBlockLandsInMagentaAndYellow) {
  const auto stream = Print({With({Block(kBlockArea, kRed)})});
  ASSERT_EQ(stream.cards.size(), 1u);
  ASSERT_FALSE(stream.cards[0].sides.empty());
  const Side& side = stream.cards[0].sides[0];
  EXPECT_GT(InkIn(PanelNamed(side, "Magenta"), kBlockArea), kBlockDots * 9 / 10);
  EXPECT_GT(InkIn(PanelNamed(side, "Yellow"), kBlockArea), kBlockDots * 9 / 10);
  EXPECT_LT(InkIn(PanelNamed(side, "Cyan"), kBlockArea), kBlockDots / 10);
  EXPECT_EQ(InkIn(PanelNamed(side, "Black"), kBlockArea), 0);
}

// With the sides exchanged the first page goes on the back of the card.
TEST_F(PrintTest, DuplexWithExchangedSidesPrintsOneCardOfTwoSides) {
  const auto stream = Print({With({Block(kBlockArea, kBlack)}), With({Block(kOtherArea, kBlack)})},
                            [](DEVMODEW& publicDm, PrivateDevmode& dm) {
                              publicDm.dmDuplex = DMDUP_VERTICAL;
                              dm.UseBack = 2;
                            });
  ASSERT_EQ(stream.cards.size(), 1u);
  const Card& card = stream.cards[0];
  ASSERT_EQ(card.sides.size(), 2u);
  for (const Side& side : card.sides) {
    const long ink = InkIn(PanelNamed(side, "Black"), kBlockArea);
    if (side.face == 2)
      EXPECT_GT(ink, kBlockDots / 2);
    else
      EXPECT_EQ(ink, 0);
  }
}

// With the ribbon not adopted, the user is asked to change it; once the printer holds the
// job's ribbon the card prints.
TEST_F(PrintTest, RibbonMismatchAnsweredOkPrintsOnceTheRibbonMatches) {
  ASSERT_NO_FATAL_FAILURE(StartPrinter(kRibbonKo));
  v820::testing::StatusMonitorStandIn monitor;
  ASSERT_TRUE(monitor.Started());
  // The device's "ShowSM" comes first; while the ribbon question is open the user changes the
  // ribbon, then answers OK. Without the new printer the user cancels, so that the job cannot
  // ask for ever.
  using Answer = v820::testing::StatusMonitorStandIn::Answer;
  using Choice = v820::testing::StatusMonitorStandIn::RibbonChoice;
  monitor.Script({});
  std::vector<WideString> asked;
  bool changed = false;
  monitor.Script({.kind = Answer::Kind::Monitor, .beforeAnswer = [&] {
                    asked = monitor.Messages();
                    StartPrinter(kRibbonYmck);
                    changed = printer_ != nullptr;
                    if (!changed) monitor.SetRibbonChoice(Choice::Cancel);
                  }});
  auto printed = std::async(std::launch::async, [this] {
    return Run(*core_, {With({Block(kBlockArea, kBlack)})}, [](DEVMODEW&, PrivateDevmode& dm) {
      dm.AutoRbCheck = 0;
      dm.Ribbon = kRibbonYmck;
    });
  });
  const PrintResult result = printed.get();
  ASSERT_TRUE(changed) << "the question was asked and the printer restarted";
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], TEXT("ShowError/V820/"));
  ASSERT_TRUE(result.ok) << result.failedCall;
  const std::vector<WideString> messages = monitor.Messages();
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const WideString& m) { return m.starts_with(TEXT("ShowError/")); }),
            1);
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const WideString& m) { return m.starts_with(TEXT("UnknowRbn/")); }),
            0);
  const auto stream = Received();
  ASSERT_EQ(stream.cards.size(), 1u);
  ASSERT_FALSE(stream.cards[0].sides.empty());
  EXPECT_GT(InkIn(PanelNamed(stream.cards[0].sides[0], "Black"), kBlockArea), kBlockDots / 2);
}

struct CopiesCase {
  const char* name;
  SHORT collate;
  std::vector<int> pageOfCard;  // 1 or 2, by the block each card carries
};
void PrintTo(const CopiesCase& c, std::ostream* out) { *out << c.name; }

class CopiesTest : public PrintTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(CopiesTest, ThreeCopiesComeOutInOrder) {
  constexpr RECTL kTop = {200, 200, 500, 500};
  constexpr RECTL kBottom = {200, 1600, 500, 1900};
  const auto stream = Print({With({Block(kTop, kBlack)}), With({Block(kBottom, kBlack)})},
                            [](DEVMODEW& publicDm, PrivateDevmode&) {
                              publicDm.dmCopies = 3;
                              publicDm.dmCollate = GetParam().collate;
                            });
  std::vector<int> pages;
  for (const Card& card : stream.cards) {
    if (!card.ejected || card.sides.empty()) continue;
    const Panel* k = PanelNamed(card.sides[0], "Black");
    // Both blocks are at the card's left; a turned page moves them right, so the page is told
    // by which half of the card, top or bottom, holds ink in the left half.
    const long top = InkIn(k, kTop);
    const long bottom = InkIn(k, kBottom);
    pages.push_back(top > 0 && bottom == 0 ? 1 : bottom > 0 && top == 0 ? 2 : 0);
  }
  EXPECT_EQ(pages, GetParam().pageOfCard);
}

INSTANTIATE_TEST_SUITE_P(Copies, CopiesTest,
                         ::testing::Values(CopiesCase{"Collated", 1, {1, 2, 1, 2, 1, 2}},
                                           CopiesCase{"NotCollated", 0, {1, 1, 1, 2, 2, 2}}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
