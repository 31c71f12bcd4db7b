// The JobHeader of a page: its fixed parts, the document's settings and the side rules.
#include "device_fixture.h"
#include "job_header.h"
#include <wide_string.h>

namespace {

// Builds the JobHeader from the fixture's public and private devmodes and its PDEV, then compares
// single fields. Tests set their fields first and call Build afterwards, since it reads the state
// as it stands at that moment; a test may change a field and build again. The parameterized
// classes below reuse Build for the manual eject and the side rules.
class JobHeaderTest : public DeviceTest {
 protected:
  JobHeader Build() {
    JobHeader header;
    BuildJobHeader(&header, &devobj_);
    return header;
  }
};

TEST_F(JobHeaderTest, CarriesTheDocumentAndItsMagic) {
  // lstrcpynW counts the terminator as well, hence the 1 added to the limit.
  lstrcpynW(pdev_.DocumentName, TEXT("Front.bmp"), kDocumentNameChars + 1);
  pdev_.JobId = 17;
  pdev_.TotalPages = 2;
  public_.dmCopies = 3;
  public_.dmCollate = 1;
  // Paper sizes are in tenths of a millimetre and the header's are in dots. At 600 dots per inch,
  // 540 * 600 / 254 = 1275.6 gives 1276 and 856 * 600 / 254 = 2022.05 gives 2022, so the result is
  // rounded, not cut off.
  public_.dmPaperWidth = 540;
  public_.dmPaperLength = 856;
  private_.ColorMode = 2;
  private_.Ribbon = 4;
  private_.CompressData = 1;
  const JobHeader header = Build();
  EXPECT_EQ(header.Magic, 0x50454C4Eu);
  EXPECT_EQ(header.EndMagic, 0x50454C4Eu);
  EXPECT_EQ(header.ColorLetter, 'C');
  // Counts the characters of "Front.bmp" without the terminator.
  EXPECT_EQ(header.DocumentNameLength, 9u);
  EXPECT_EQ(header.PaperWidth, 1276);
  EXPECT_EQ(header.PaperLength, 2022);
  EXPECT_EQ(header.PageRecordCount, 0);
  EXPECT_EQ(header.JobId, 17u);
  EXPECT_STREQ(header.PrinterName, "V820");
  EXPECT_EQ(WideString(header.Doc.DocumentName), TEXT("Front.bmp"));
  EXPECT_EQ(WideString(header.Doc.PrinterName), TEXT("V820"));
  EXPECT_EQ(header.Doc.Copies, 3);
  EXPECT_EQ(header.Doc.Collate, 1);
  EXPECT_EQ(header.Doc.TotalPages, 2u);
  EXPECT_EQ(header.Doc.ColorFlag, 1);
  EXPECT_EQ(header.Doc.Ribbon, 4);
  EXPECT_EQ(header.Doc.CompressData, 1);

  pdev_.PageNumber = 3;
  EXPECT_EQ(Build().PageRecordCount, 3);
}

// A value out of range is not clamped to the nearest limit: 1000 becomes 1, not 999. Both copies
// of the field must agree.
TEST_F(JobHeaderTest, CopiesOutsideOneTo999AreOneCopy) {
  const struct {
    SHORT given;
    int copies;
  } cases[] = {{1, 1}, {999, 999}, {0, 1}, {-5, 1}, {1000, 1}, {32767, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    public_.dmCopies = c.given;
    const JobHeader header = Build();
    EXPECT_EQ(header.Copies, c.copies);
    EXPECT_EQ(header.Doc.Copies, c.copies);
  }
}

TEST_F(JobHeaderTest, PrinterNameFallsBackToTheDeviceName) {
  printer_.Reset();
  // The DEVOBJ's handle is cleared too, so that it does not keep the one printer_ has just given
  // up. With no printer to ask, manual eject stays 0 although the private setting is on.
  devobj_.hPrinter = nullptr;
  private_.IsMnlEjectCrd = 1;
  const JobHeader header = Build();
  EXPECT_STREQ(header.PrinterName, "V820");
  EXPECT_EQ(header.Doc.ManualEject, 0u);
}

struct EjectCase {
  const char* name;
  const WCHAR* driver;
  DWORD manualEject;
};
void PrintTo(const EjectCase& c, std::ostream* out) { *out << c.name; }

class ManualEjectTest : public JobHeaderTest, public ::testing::WithParamInterface<EjectCase> {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, which prepares the device for the test.
    driverName_ = GetParam().driver;
    JobHeaderTest::SetUp();
  }
};

TEST_P(ManualEjectTest, OnlyTheExactDriverNameEjectsByHand) {
  private_.IsMnlEjectCrd = 1;
  EXPECT_EQ(Build().Doc.ManualEject, GetParam().manualEject);
}

// The second name is the first with one more digit, so a comparison of the beginning alone would
// wrongly give 1.
INSTANTIATE_TEST_SUITE_P(Drivers, ManualEjectTest,
                         ::testing::Values(EjectCase{"Exact", TEXT("PELNOR MX-145"), 1},
                                           EjectCase{"LongerName", TEXT("PELNOR MX-1450"), 0},
                                           EjectCase{"Other", TEXT("V820"), 0}),
                         [](const auto& row) { return std::string(row.param.name); });

struct SideCase {
  const char* name;
  SHORT duplex;  // public dmDuplex
  SHORT useBack;
  SHORT rotate;
  DWORD page;
  bool back;  // the BackSide block is chosen
  DWORD flip;
  DWORD override = 0;  // DuplexOverrideOn, with DuplexOverride 1
};
void PrintTo(const SideCase& c, std::ostream* out) { *out << c.name; }

class SideRuleTest : public JobHeaderTest, public ::testing::WithParamInterface<SideCase> {};

// The two contrasts, 11 and 22, tell which side's block was copied into the header.
TEST_P(SideRuleTest, ChoosesTheSideBlockAndItsTurn) {
  const SideCase& c = GetParam();
  public_.dmDuplex = c.duplex;
  private_.UseBack = c.useBack;
  private_.Rotate = c.rotate;
  private_.DuplexOverrideOn = c.override;
  // Set in every row but without effect unless DuplexOverrideOn is set, as the duplex rows with an
  // override of 0 show.
  private_.DuplexOverride = 1;
  private_.FrontSide.Contrast = 11;
  private_.BackSide.Contrast = 22;
  pdev_.PageNumber = c.page;
  const JobHeader header = Build();
  EXPECT_EQ(header.Side.Contrast, c.back ? 22 : 11);
  EXPECT_EQ(header.Flip, c.flip);
}

// With two sides, page 2 is the back and is turned even at Rotate 0. UseBack 2 exchanges this, so
// page 1 is the back and page 2 the front. With one side, the front block is used even on page 2,
// and Rotate 1 turns it, or Rotate 2 when UseBack is 1.
INSTANTIATE_TEST_SUITE_P(
    Sides, SideRuleTest,
    ::testing::Values(SideCase{"SimplexFront", 1, 0, 1, 2, false, 1},
                      SideCase{"SimplexOnTheBackTurnsByTheBackRule", 1, 1, 2, 1, false, 1},
                      SideCase{"DuplexFirstPage", 2, 0, 0, 1, false, 0},
                      SideCase{"DuplexSecondPagePortraitTurns", 2, 0, 0, 2, true, 1},
                      SideCase{"ExchangedFirstPageIsTheBack", 2, 2, 0, 1, true, 1},
                      SideCase{"ExchangedSecondPageIsTheFront", 2, 2, 0, 2, false, 0},
                      SideCase{"DuplexZeroCountsAsDuplex", 0, 0, 0, 2, true, 1},
                      SideCase{"OverrideMakesItOneSided", 2, 0, 0, 2, false, 0, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(JobHeaderTest, NoSideRuleLeavesTheBlockZero) {
  // No side rule applies to 4, so the front's 11 must not leak into the header.
  private_.UseBack = 4;
  private_.FrontSide.Contrast = 11;
  EXPECT_EQ(Build().Side.Contrast, 0);
}

}  // namespace
