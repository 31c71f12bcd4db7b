/*
 * Checks what ZEndPage sends to the printer for a page: which packets, in what order, and with
 * which rows. Tests put known rows into the panel planes instead of separating an image, end the
 * page, and parse the printer's output back into cards, sides and panels. Sequence() gives the
 * packets as short codes, where \"D Black f2\" is the black panel with face 2. One-sided jobs come
 * first, then two-sided ones that send each side at its own call or both at the second, then
 * partial, compressed and failed output.
 */
#include "job_fixture.h"

#include "panels/panel_files.h"

#include <winplat_testing/spooler.h>

#include <gmock/gmock.h>

#include <random>

namespace cardfm_testing {
namespace {

using sim::stream::Panel;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr WORD kWidth = 8;
constexpr WORD kLines = 6;

// The plane that Fill(value, rows) leaves, as the printer gets it.
std::vector<uint8_t> Expected(BYTE value, DWORD rows, DWORD width = kWidth) {
  // Uses the same PlaneByte as the fill is checked against, with the row number in it, so shifted
  // or swapped rows do not compare equal.
  std::vector<uint8_t> plane;
  for (DWORD r = 0; r < rows; ++r)
    for (DWORD x = 0; x < width; ++x) plane.push_back(PlaneByte(value, r, x));
  return plane;
}

// Flattens the stream in sending order, so an index into the result is the position at which a
// panel went out.
std::vector<Panel> Panels(const sim::stream::Stream& stream) {
  std::vector<Panel> panels;
  for (const sim::stream::Card& card : stream.cards)
    for (const sim::stream::Side& side : card.sides)
      panels.insert(panels.end(), side.panels.begin(), side.panels.end());
  return panels;
}

class PageOutput : public JobFixture {
 protected:
  // One page of kWidth x kLines with the side settings given.
  void RunPage(const DocSettings& doc, const std::vector<int>& planes, SHORT transferMode = 0,
               DWORD specialPanels = 1) {
    // A fatal assertion in a helper returns from that helper only; the macro makes this function
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(StartJob(doc));
    PageSettings page = MakePage(kWidth, kLines);
    page.Side.TransferMode = transferMode;
    page.Side.SpecialPanelsOn = specialPanels;
    ASSERT_NO_FATAL_FAILURE(StartPage(page));
    FillPage(0, planes);
    result_ = ZEndPage(1);
  }

  // Not a possible byte count, so a page that was never ended is noticed.
  int result_ = -1;
};

TEST_F(PageOutput, OneSidedCardWithEveryPanel) {
  DocSettings doc = MakeDoc();
  doc.Ribbon = 5;  // YMCKH
  doc.RibbonMode = 2;
  doc.CardType = 7;
  doc.LaminatorConfig = 3;
  doc.LaminatorLeft = 0x11;
  doc.LaminatorRight = 0x22;
  ASSERT_NO_FATAL_FAILURE(RunPage(doc, {0, 1, 2, 3, 4}, 1));

  EXPECT_THAT(Sequence(), ElementsAre("P0", "J", "T1", "R1", "D Yellow f1", "D Magenta f1",
                                      "D Cyan f1", "D Black f1", "D HeatSeal f1", "T0", "L", "E"));
  // ZEndPage returns the bytes it sent, which for the first page is the whole output.
  EXPECT_EQ(result_, static_cast<int>(Output().size()));
  EXPECT_EQ(Job().JobState, JobStatePageEnded);

  const sim::stream::Stream stream = Stream();
  ASSERT_EQ(stream.cards.size(), 1u);
  EXPECT_TRUE(stream.cards[0].ejected);
  std::vector<Panel> panels = Panels(stream);
  ASSERT_EQ(panels.size(), 5u);
  for (int plane = 0; plane < 5; ++plane) {
    const sim::stream::PanelHeader& h = panels[plane].header;
    // FillPage gives each plane its own value, 40 times its number, so a panel sent from the wrong
    // plane shows up: plane 4 holds 160.
    EXPECT_EQ(panels[plane].plane, Expected(static_cast<BYTE>(plane * 40), kLines)) << plane;
    EXPECT_EQ(h.width, kWidth);
    EXPECT_EQ(h.height, kLines);
    EXPECT_EQ(h.firstLine, 0);
    EXPECT_EQ(h.ribbon, 5);
    EXPECT_FALSE(h.compressed);
    // A one-sided job's colour panels carry mode 0; the special panel the ribbon mode.
    EXPECT_EQ(h.mode, plane == 4 ? 2 : 0) << plane;
  }
  sim::stream::JobParameters job;
  sim::stream::Laminator laminator;
  sim::stream::Error error;
  // Positions in the sequence above: the job parameters are packet 1, and the laminator packet is
  // number 10, after five panels and the closing T0.
  ASSERT_TRUE(sim::stream::ReadJobParameters(stream.packets[1], job, error));
  EXPECT_EQ(job.cardType, 7);
  ASSERT_TRUE(sim::stream::ReadLaminator(stream.packets[10], laminator, error));
  EXPECT_EQ(laminator.left, 0x11);
  EXPECT_EQ(laminator.right, 0x22);

  // The page is gone from the job: flags cleared, panel files deleted.
  EXPECT_EQ(Job().SideHasData[0], 0u);
  EXPECT_EQ(Job().PlaneUsed[0][4], 0u);
  CHAR name[MAX_PATH];
  // The name can still be worked out after the page has ended; the file behind it must be gone.
  ASSERT_TRUE(PanelFileName(Job(), 3, name));
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
}

// The planes filled and the panel names that must come out, in order, for one ribbon and colour
// order.
struct PanelOrderCase {
  const char* name;
  SHORT ribbon;
  SHORT colorOrder;
  std::vector<int> planes;
  DWORD specialPanels;
  std::vector<std::string> panels;
};
void PrintTo(const PanelOrderCase& c, std::ostream* out) { *out << c.name; }

class PanelOrder : public PageOutput, public ::testing::WithParamInterface<PanelOrderCase> {};

TEST_P(PanelOrder, PanelsGoOutInTheRibbonsOrder) {
  const PanelOrderCase& c = GetParam();
  DocSettings doc = MakeDoc();
  doc.Ribbon = c.ribbon;
  doc.ColorOrder = c.colorOrder;
  ASSERT_NO_FATAL_FAILURE(RunPage(doc, c.planes, 0, c.specialPanels));
  std::vector<std::string> expected = {"P0", "J"};
  // The packets around the panels are the same in all cases, so the table lists panels alone.
  for (const std::string& panel : c.panels) expected.push_back("D " + panel + " f1");
  expected.insert(expected.end(), {"T0", "E"});
  EXPECT_THAT(Sequence(), ElementsAreArray(expected));
}

// The ribbon decides whether a special plane is sent and on which side of black: 6 and 25 put
// plane 4 before it, 7 after it, and 28 sends planes 4 and 5 after it. Ribbon 0 has no place for
// them, so the filled planes are left out. Colour order 1 reverses the three colours, while black
// stays last.
INSTANTIATE_TEST_SUITE_P(
    Ribbons, PanelOrder,
    ::testing::Values(
        PanelOrderCase{"YmckIgnoresSpecialPlanes",
                       0,
                       0,
                       {0, 1, 2, 3, 4, 5},
                       1,
                       {"Yellow", "Magenta", "Cyan", "Black"}},
        PanelOrderCase{"FluorBeforeBlack",
                       6,
                       0,
                       {0, 1, 2, 3, 4},
                       1,
                       {"Yellow", "Magenta", "Cyan", "Fluor", "Black"}},
        PanelOrderCase{"SilverBeforeBlack",
                       25,
                       0,
                       {0, 1, 2, 3, 4},
                       1,
                       {"Yellow", "Magenta", "Cyan", "Silver", "Black"}},
        PanelOrderCase{"IntervalAfterBlack",
                       7,
                       0,
                       {0, 1, 2, 3, 4},
                       1,
                       {"Yellow", "Magenta", "Cyan", "Black", "Interval"}},
        PanelOrderCase{"SilverAndIntervalAfterBlack",
                       28,
                       0,
                       {0, 1, 2, 3, 4, 5},
                       1,
                       {"Yellow", "Magenta", "Cyan", "Black", "Silver", "Interval"}},
        PanelOrderCase{"SpecialPanelsOff",
                       28,
                       0,
                       {0, 1, 2, 3, 4, 5},
                       0,
                       {"Yellow", "Magenta", "Cyan", "Black"}},
        PanelOrderCase{
            "ColourOrderCmy", 0, 1, {0, 1, 2, 3}, 1, {"Cyan", "Magenta", "Yellow", "Black"}},
        PanelOrderCase{"UnusedPlanesSkipped", 0, 0, {1, 3}, 1, {"Magenta", "Black"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PageOutput, TransferModesFrameThePanels) {
  // Mode 2 puts R1 and T1 behind the panels and their T0, where mode 1 sends T1 and R1 ahead of
  // them.
  ASSERT_NO_FATAL_FAILURE(RunPage(MakeDoc(), {3}, 2));
  EXPECT_THAT(Sequence(), ElementsAre("P0", "J", "D Black f1", "T0", "R1", "T1", "E"));
}

struct LaminatorCase {
  const char* name;
  SHORT config;
  int left;  // -1: no laminator packet
  int right;
};
void PrintTo(const LaminatorCase& c, std::ostream* out) { *out << c.name; }

class Laminator : public PageOutput, public ::testing::WithParamInterface<LaminatorCase> {};

TEST_P(Laminator, PacketCarriesTheConfiguredSides) {
  const LaminatorCase& c = GetParam();
  DocSettings doc = MakeDoc();
  doc.LaminatorConfig = c.config;
  doc.LaminatorLeft = 0x111;  // only the low byte goes out
  doc.LaminatorRight = 0x122;
  ASSERT_NO_FATAL_FAILURE(RunPage(doc, {3}));
  const sim::stream::Stream stream = Stream();
  ASSERT_GE(stream.packets.size(), 2u);
  // The last packet is the eject, so a laminator packet is the one before it; without one, the
  // transfer that closes the panels stands there.
  const sim::stream::Packet& beforeEnd = stream.packets[stream.packets.size() - 2];
  if (c.left < 0) {
    EXPECT_EQ(beforeEnd.command, sim::stream::Command::kTransfer);
    return;
  }
  sim::stream::Laminator laminator;
  sim::stream::Error error;
  ASSERT_TRUE(sim::stream::ReadLaminator(beforeEnd, laminator, error));
  EXPECT_EQ(laminator.left, c.left);
  EXPECT_EQ(laminator.right, c.right);
}

// The configuration is a choice, not a set of bits: 3 sends both sides, but 7, which contains the
// bits of 1 and 2, sends a packet with both sides zero.
INSTANTIATE_TEST_SUITE_P(Configs, Laminator,
                         ::testing::Values(LaminatorCase{"None", 0, -1, -1},
                                           LaminatorCase{"Left", 1, 0x11, 0},
                                           LaminatorCase{"Right", 2, 0, 0x22},
                                           LaminatorCase{"Both", 3, 0x11, 0x22},
                                           LaminatorCase{"UnknownStillSent", 7, 0, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PageOutput, EmptyPageEjectsABlankCard) {
  DocSettings doc = MakeDoc();
  // Set to show that a blank card gets no laminator packet even when one is configured.
  doc.LaminatorConfig = 1;
  ASSERT_NO_FATAL_FAILURE(RunPage(doc, {}));
  EXPECT_THAT(Sequence(), ElementsAre("P0", "J", "E"));
  // Three packets of 16 bytes each: side start, job parameters and eject.
  EXPECT_EQ(result_, 48);
}

TEST_F(PageOutput, ManualEjectKeepsTheLastCard) {
  DocSettings doc = MakeDoc();
  doc.ManualEject = 1;
  doc.TotalPages = 2;
  doc.LaminatorConfig = 1;
  ASSERT_NO_FATAL_FAILURE(StartJob(doc));
  for (int page = 1; page <= 2; ++page) {
    ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(kWidth, kLines)));
    FillPage(0, {3});
    // Page 2 is marked as the last. Page 1 is laminated and ejected as usual, while the last card
    // gets neither packet.
    ZEndPage(page == 2);
  }
  EXPECT_THAT(Sequence(), ElementsAre("P0", "J", "D Black f1", "T0", "L", "E",  // page 1
                                      "P0", "J", "D Black f1", "T0"));
}

TEST_F(PageOutput, ManualEjectKeepsAnEmptyLastCard) {
  DocSettings doc = MakeDoc();
  doc.ManualEject = 1;
  ASSERT_NO_FATAL_FAILURE(RunPage(doc, {}));
  EXPECT_THAT(Sequence(), ElementsAre("P0", "J"));
}

TEST_F(PageOutput, OneSidedJobOnTheBack) {
  DocSettings doc = MakeDoc();
  // Without duplex, this value sends the single side to the back: the start packet becomes P1 and
  // the panels carry face 2.
  doc.UseBack = 1;
  ASSERT_NO_FATAL_FAILURE(RunPage(doc, {3}));
  EXPECT_THAT(Sequence(), ElementsAre("P1", "J", "D Black f2", "T0", "E"));
}

// Two-sided job, each side written at its own ZEndPage.
class OneSidePerCall : public PageOutput {
 protected:
  // Fills plane set 0 for either side, as each side is sent before the next page starts.
  void Page(const std::vector<int>& planes, int lastPage = 0) {
    PageSettings page = MakePage(kWidth, kLines);
    ASSERT_NO_FATAL_FAILURE(StartPage(page));
    FillPage(0, planes);
    ZEndPage(lastPage);
  }
  // UseBack is left as MakeDoc sets it; the paired mode further down needs it to be 2.
  DocSettings TwoSided(SHORT ribbon = 0, BYTE ribbonMode = 0) {
    DocSettings doc = MakeDoc();
    doc.Duplex = 2;
    doc.TotalPages = 2;
    doc.Ribbon = ribbon;
    doc.RibbonMode = ribbonMode;
    return doc;
  }
};

TEST_F(OneSidePerCall, SecondSideFinishesTheCard) {
  ASSERT_NO_FATAL_FAILURE(StartJob(TwoSided()));
  ASSERT_NO_FATAL_FAILURE(Page({0, 3}));
  // The first side ends with its transfer and no eject, because the card still waits for its back.
  EXPECT_THAT(Sequence(), ElementsAre("P0", "J", "D Yellow f1", "D Black f1", "T0"));
  ASSERT_NO_FATAL_FAILURE(Page({3}, 1));
  // The second side does not start a new card: it sends the job parameters again, then R0 in place
  // of a side start, and it ends with the eject.
  EXPECT_THAT(Sequence(), ElementsAre("P0", "J", "D Yellow f1", "D Black f1", "T0",  //
                                      "J", "R0", "D Black f2", "T0", "E"));
}

TEST_F(OneSidePerCall, EmptyFirstSideLeavesTheCardToTheSecond) {
  ASSERT_NO_FATAL_FAILURE(StartJob(TwoSided()));
  ASSERT_NO_FATAL_FAILURE(Page({}));
  ASSERT_NO_FATAL_FAILURE(Page({3}, 1));
  // The empty page left no packets behind. The second side has to start the card itself, with P1,
  // and its panel carries face 1 as the first one printed.
  EXPECT_THAT(Sequence(), ElementsAre("P1", "J", "D Black f1", "T0", "E"));
}

TEST_F(OneSidePerCall, OddLastPageIsNotEjected) {
  DocSettings doc = TwoSided();
  // Two pages make the first card and the third starts another, whose second side does not come.
  doc.TotalPages = 3;
  ASSERT_NO_FATAL_FAILURE(StartJob(doc));
  ASSERT_NO_FATAL_FAILURE(Page({3}));
  ASSERT_NO_FATAL_FAILURE(Page({3}));
  ASSERT_NO_FATAL_FAILURE(Page({3}, 1));
  ZEndDoc();
  ZEndJob();
  const std::vector<std::string> sequence = Sequence();
  // The last five packets hold page 3 and the end of the job. No eject appears among them, even
  // though ZEndPage, ZEndDoc and ZEndJob have all run.
  EXPECT_THAT(std::vector<std::string>(sequence.end() - 5, sequence.end()),
              ElementsAre("P0", "J", "D Black f1", "T0", "J end"));
}

TEST_F(OneSidePerCall, YmckkBackUsesTheSecondBlackPanel) {
  ASSERT_NO_FATAL_FAILURE(StartJob(TwoSided(1, 1)));
  ASSERT_NO_FATAL_FAILURE(Page({3}));
  ASSERT_NO_FATAL_FAILURE(Page({3}, 1));
  const std::vector<Panel> panels = Panels(Stream());
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels[0].header.name, "Black");
  // The ribbon has two black panels; the front took the first, so the back, with the same plane
  // filled, goes out under the second name.
  EXPECT_EQ(panels[1].header.name, "Black2");
  EXPECT_EQ(panels[1].header.mode, 1);
}

// Two-sided job whose two pages of a card go out together at the second.
class BothSidesPerCall : public PageOutput {
 protected:
  DocSettings PairedDoc(DWORD pages) {
    DocSettings doc = MakeDoc();
    doc.Duplex = 2;
    // Together with Duplex 2 this holds an odd page back until the even one ends.
    doc.UseBack = 2;
    doc.TotalPages = pages;
    doc.Ribbon = 1;  // YMCKK: "Black2" is never used here
    doc.RibbonMode = 1;
    return doc;
  }
};

TEST_F(BothSidesPerCall, OddPageWaitsForTheEvenOne) {
  ASSERT_NO_FATAL_FAILURE(StartJob(PairedDoc(2)));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(kWidth, kLines)));
  Fill(1, 3, 10, kLines);  // strip separation puts the odd page into plane set 1
  // Nothing is sent yet, so the byte count is 0 although the page was accepted and its state moved
  // on.
  EXPECT_EQ(ZEndPage(0), 0);
  EXPECT_TRUE(Output().empty());
  EXPECT_EQ(Job().JobState, JobStatePageEnded);

  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(kWidth, kLines)));
  // The values 20 and 10 tell the two pages apart in the output, where the even page comes first.
  Fill(0, 3, 20, kLines);
  const int bytes = ZEndPage(1);
  EXPECT_THAT(Sequence(), ElementsAre("P0", "J", "D Black f1", "T0",  // the even page
                                      "R0", "J", "D Black f2", "T0", "E"));
  // The second call reports the bytes of both sides, as the first one sent none.
  EXPECT_EQ(bytes, static_cast<int>(Output().size()));
  const std::vector<Panel> panels = Panels(Stream());
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels[0].plane, Expected(20, kLines));
  EXPECT_EQ(panels[1].plane, Expected(10, kLines));  // the held page, kept across ZStartPage
  EXPECT_EQ(panels[1].header.mode, 1);
}

TEST_F(BothSidesPerCall, SinglePageGoesOutAsTheSecondSide) {
  ASSERT_NO_FATAL_FAILURE(StartJob(PairedDoc(1)));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(kWidth, kLines)));
  Fill(1, 3, 10, kLines);
  // The last-page flag sends the held page out, since no even page will follow. It is started with
  // P1 and, being the first side printed, carries face 1.
  ZEndPage(1);
  EXPECT_THAT(Sequence(), ElementsAre("P1", "J", "D Black f1", "T0", "E"));
}

TEST_F(PageOutput, HalfPanelRibbonSendsOnlyThePrintedLines) {
  constexpr WORD kTall = 20;
  DocSettings doc = MakeDoc();
  doc.Ribbon = 2;  // YMCK-Half
  ASSERT_NO_FATAL_FAILURE(StartJob(doc));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(kWidth, kTall)));
  Fill(0, 0, 10, kTall);
  Fill(0, 3, 30, kTall);
  Job().FirstPrintedLine = 5;
  // The end is exclusive: 5 to 12 means rows 5 to 11, seven rows.
  Job().LastPrintedLine = 12;
  ZEndPage(1);
  std::vector<Panel> panels = Panels(Stream());
  ASSERT_EQ(panels.size(), 2u);
  // The first line is counted from the other end of the page: 20 - 12 = 8. The data still starts
  // at row 5 of the plane.
  EXPECT_EQ(panels[0].header.firstLine, kTall - 12);
  EXPECT_EQ(panels[0].header.height, 12 - 5);
  const std::vector<uint8_t> whole = Expected(10, kTall);
  EXPECT_EQ(panels[0].plane,
            std::vector<uint8_t>(whole.begin() + 5 * kWidth, whole.begin() + 12 * kWidth));
  EXPECT_EQ(panels[1].header.height, kTall);  // K whole
  EXPECT_EQ(panels[1].plane, Expected(30, kTall));
}

TEST_F(PageOutput, HalfPanelRibbonWithoutPrintedLinesSendsEmptyColourPanels) {
  DocSettings doc = MakeDoc();
  doc.Ribbon = 2;
  ASSERT_NO_FATAL_FAILURE(RunPage(doc, {0}));  // ZStartPage leaves no printed line recorded
  std::vector<Panel> panels = Panels(Stream());
  ASSERT_EQ(panels.size(), 1u);
  // The panel is not skipped: its header goes out with height 0 and no rows follow.
  EXPECT_EQ(panels[0].header.height, 0);
  EXPECT_TRUE(panels[0].plane.empty());
}

// compressible selects the plane's contents, one repeated value or noise; compressed is what the
// panel's header must then say.
struct CompressionCase {
  const char* name;
  SHORT ribbon;
  int plane;
  bool compressible;
  bool compressed;
};
void PrintTo(const CompressionCase& c, std::ostream* out) { *out << c.name; }

class Compression : public PageOutput, public ::testing::WithParamInterface<CompressionCase> {};

TEST_P(Compression, PlanesArePackedWhereAllowedAndShorter) {
  const CompressionCase& c = GetParam();
  constexpr WORD kSide = 64;
  DocSettings doc = MakeDoc();
  doc.Ribbon = c.ribbon;
  doc.CompressData = 1;
  ASSERT_NO_FATAL_FAILURE(StartJob(doc));
  PageSettings page = MakePage(kSide, kSide);
  page.Side.SpecialPanelsOn = 1;
  ASSERT_NO_FATAL_FAILURE(StartPage(page));
  // 4096 equal bytes, which pack far below their raw size.
  std::vector<BYTE> rows(kSide * kSide, 200);
  if (!c.compressible) {
    // A constant seed gives the same noise in every run, and noise does not get shorter when
    // packed.
    std::mt19937 random(7);
    for (BYTE& b : rows) b = static_cast<BYTE>(random());
  }
  FillBytes(0, c.plane, rows);
  ZEndPage(1);
  std::vector<Panel> panels = Panels(Stream());
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].header.compressed, c.compressed);
  // The parser hands back unpacked rows, so the same comparison holds for raw and packed panels.
  EXPECT_EQ(panels[0].plane, rows);
}

// Allowing compression is not enough. Noise goes raw because packing does not shorten it, and
// ribbon 6 sends its special panel raw, ahead of black, although the rows would pack well; ribbons
// 5 and 28 pack theirs.
INSTANTIATE_TEST_SUITE_P(Planes, Compression,
                         ::testing::Values(CompressionCase{"ColourPlane", 0, 0, true, true},
                                           CompressionCase{"BlackPlane", 0, 3, true, true},
                                           CompressionCase{"NotShorterGoesRaw", 0, 3, false, false},
                                           CompressionCase{"SpecialBeforeBlackStaysRaw", 6, 4, true,
                                                           false},
                                           CompressionCase{"SpecialAfterBlack", 5, 4, true, true},
                                           CompressionCase{"SecondSpecial", 28, 5, true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PageOutput, ShortPageKeepsColourHeightAndSendsTheRowsWritten) {
  constexpr WORD kTall = 10;
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(kWidth, kTall)));
  // Four of ten rows are written, as when a page ends early.
  Fill(0, 0, 10, 4);
  Fill(0, 3, 30, 4);
  ZEndPage(1);
  std::vector<Panel> panels = Panels(Stream());
  ASSERT_EQ(panels.size(), 2u);
  std::vector<uint8_t> yellow = Expected(10, 4);
  // A colour panel is filled up to its full height: 32 bytes of rows and then 48 zeros make 80.
  yellow.resize(kTall * kWidth, 0);
  EXPECT_EQ(panels[0].plane, yellow);
  // The black panel also announces ten lines, but only the 32 bytes of the four written rows
  // follow.
  EXPECT_EQ(panels[1].header.height, kTall);
  EXPECT_EQ(panels[1].plane, Expected(30, 4));
}

TEST_F(PageOutput, FailedWriteEndsThePageAndDropsIt) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(kWidth, kLines)));
  FillPage(0, {0, 3});
  // The printer takes the side start, the job parameters and the yellow panel's header only.
  winplat::testing::FailWritePrinter(TEXT("V820"), 16 + 16 + 32);
  // The return value counts the 64 bytes that got through before the write failed.
  EXPECT_EQ(ZEndPage(0), 16 + 16 + 32);
  EXPECT_EQ(Job().JobState, JobStatePageEnded);
  EXPECT_EQ(Job().SideHasData[0], 0u);

  // The next page carries its own rows only.
  winplat::testing::FailWritePrinter(TEXT("V820"), UINT64_MAX);
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(kWidth, kLines)));
  // Plane 0 stays empty this time; a yellow panel in the output would come from the failed page.
  Fill(0, 3, 99, kLines);
  const size_t before = Output().size();
  ZEndPage(1);
  const std::vector<uint8_t> all = Output();
  sim::stream::Stream next;
  sim::stream::Error error;
  // Parsing starts behind the failed page's bytes, because those break off after a panel header
  // whose rows are not there.
  ASSERT_TRUE(sim::stream::ReadStream(std::span(all).subspan(before), next, error))
      << error.message;
  EXPECT_THAT(Describe(next.packets), ElementsAre("P0", "J", "D Black f1", "T0", "E"));
  EXPECT_EQ(Panels(next)[0].plane, Expected(99, kLines));
}

}  // namespace
}  // namespace cardfm_testing
