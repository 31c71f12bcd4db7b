// The conversion of a collected page: placing on the card, the turns, the pixel rules and the
// calls into the format library, recorded at the entry points the plug-in binds.
#include <vector>

#include "device_fixture.h"
#include "format_recorder.h"
#include "job_header.h"
#include "page_conversion.h"

namespace {

// A page of exactly this size fills the card without margins, so strip pixels match page pixels
// directly; a landscape page swaps the two numbers.
constexpr LONG kCardWidth = 1324;
constexpr LONG kCardHeight = 2112;

// Makes every channel 10 darker.
void Darken(BYTE* rgb, int count, signed char, signed char, signed char) {
  // The count is in pixels of three bytes. The subtraction wraps below 10, so a black pixel passed
  // in would come out as 246 per channel and fail its case.
  for (int i = 0; i < count * 3; ++i) rgb[i] = static_cast<BYTE>(rgb[i] - 10);
}

// A test first collects a page into pdev_, then runs Convert, then reads the recorded strip and
// map. StripPixel and MapByte find a row by the ImageWidth recorded at ZStartPage, so they are
// meaningful only once a strip has been recorded.
class ConversionTest : public RecordingDeviceTest {
 protected:
  BOOL Convert(int lastPage = 0) {
    JobHeader header;
    BuildJobHeader(&header, &devobj_);
    return ConvertPage(&devobj_, pdev_.PageBuffer.Data(), pdev_.PageBuffer.Size(), header,
                       lastPage);
  }
  // The B, G, R bytes of strip pixel (x, y).
  ULONG StripPixel(LONG x, LONG y) const {
    // Assumes three bytes a pixel, so it does not fit the one-byte strip of a grey page. The
    // result is packed as 0xRRGGBB, the form CollectPage takes, so the two compare directly.
    const BYTE* p = record_.strip.data() + (static_cast<size_t>(y) * record_.settings.ImageWidth + x) * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  BYTE MapByte(LONG x, LONG y) const {
    return record_.map[static_cast<size_t>(y) * record_.settings.ImageWidth + x];
  }
};

// Pixels that say where they are: blue the column's low byte, green the row's, red their high
// bits.
ULONG Where(LONG x, LONG y) {
  // Each high part gets four bits, enough for coordinates below 4096, so no two pixels of a card
  // share a value. Column 1273, row 55 gives red 0x04, green 0x37 and blue 0xF9.
  return ((static_cast<ULONG>((x >> 8) | ((y >> 8) << 4)) & 0xFF) << 16) |
         ((static_cast<ULONG>(y) & 0xFF) << 8) | (static_cast<ULONG>(x) & 0xFF);
}

// Each margin is half of what is left over: (1324 - 1276) / 2 = 24 and (2112 - 2022) / 2 = 45.
// Strip row 100 is therefore page row 55, and the right margin repeats column 1276 - 3 = 1273.
TEST_F(ConversionTest, PlacedPageRepeatsItsThirdRowsAndColumnsInTheMargins) {
  pdev_.Rotate180 = 1;  // undoes the turn of a portrait page
  // A failed ASSERT inside CollectPage returns only from that helper; the wrapper ends the test as
  // well, so Convert does not run on a half-built page.
  ASSERT_NO_FATAL_FAILURE(CollectPage(1276, 2022, Where));
  ASSERT_TRUE(Convert());
  EXPECT_EQ(record_.calls, (std::vector<std::string>{"ZStartPage", "ZOutputStrip", "ZEndPage(0)"}));
  EXPECT_EQ(record_.settings.ImageWidth, kCardWidth);
  EXPECT_EQ(record_.settings.ImageHeight, kCardHeight);
  EXPECT_EQ(record_.settings.SourceStride, kCardWidth);
  EXPECT_EQ(record_.settings.Mirror, 0u);
  // 24 columns left and right, 45 rows above and below.
  EXPECT_EQ(StripPixel(0, 100), Where(2, 55));
  EXPECT_EQ(StripPixel(23, 100), Where(2, 55));
  EXPECT_EQ(StripPixel(24, 100), Where(0, 55));
  EXPECT_EQ(StripPixel(1299, 100), Where(1275, 55));
  EXPECT_EQ(StripPixel(1300, 100), Where(1273, 55));
  EXPECT_EQ(StripPixel(1323, 100), Where(1273, 55));
  EXPECT_EQ(StripPixel(500, 0), Where(476, 2));
  EXPECT_EQ(StripPixel(500, 45), Where(476, 0));
  EXPECT_EQ(StripPixel(500, 2066), Where(476, 2021));
  EXPECT_EQ(StripPixel(500, 2111), Where(476, 2019));
  // The page is ended and closed with an empty map.
  EXPECT_EQ(pdev_.Flags & kPageOpen, 0u);
  EXPECT_EQ(pdev_.ObjectMap.Data()[1000], 0xF0);
}

// Rotate180 is left at its default, so both axes are reversed: strip pixel (1323, 5) comes from
// column 0, row 2112 - 1 - 5 = 2106.
TEST_F(ConversionTest, PortraitOneSidedPageGoesOutTurned) {
  ASSERT_NO_FATAL_FAILURE(CollectPage(kCardWidth, kCardHeight, Where));
  ASSERT_TRUE(Convert());
  EXPECT_EQ(record_.settings.Mirror, 1u);
  EXPECT_EQ(StripPixel(0, 0), Where(kCardWidth - 1, kCardHeight - 1));
  EXPECT_EQ(StripPixel(kCardWidth - 1, 5), Where(0, kCardHeight - 6));
}

TEST_F(ConversionTest, LandscapeCardIsHandedOverTurnedCounterClockwise) {
  public_.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_NO_FATAL_FAILURE(CollectPage(kCardHeight, kCardWidth, Where));
  ASSERT_TRUE(Convert());
  EXPECT_EQ(record_.settings.ImageWidth, kCardWidth);
  EXPECT_EQ(record_.settings.ImageHeight, kCardHeight);
  EXPECT_EQ(record_.settings.Mirror, 0u);
  // Turned (row i, column j) is placed (column w - 1 - i, row j).
  EXPECT_EQ(StripPixel(0, 0), Where(kCardHeight - 1, 0));
  // Strip row 3, column 7 comes from page column 2112 - 1 - 3 = 2108, row 7.
  EXPECT_EQ(StripPixel(7, 3), Where(kCardHeight - 1 - 3, 7));
  EXPECT_EQ(StripPixel(kCardWidth - 1, kCardHeight - 1), Where(0, kCardWidth - 1));
}

TEST_F(ConversionTest, LightPixelsLoseTheirMarksDarkOnesKeepThem) {
  pdev_.Rotate180 = 1;
  for (SideSettings* side : {&private_.FrontSide, &private_.BackSide})
    side->BlackLevelR = side->BlackLevelG = side->BlackLevelB = 64;
  // Column 0 light, column 1 dark in green only, column 2 marked 0x0F.
  ASSERT_NO_FATAL_FAILURE(CollectPage(kCardWidth, kCardHeight, [](LONG x, LONG) -> ULONG {
    // The level 64 is 0x40, so column 1 has its green exactly at the level, and that one channel
    // is enough to count as dark. Column 0 has 192 in each channel.
    return x == 1 ? 0xFF40FF : x == 2 ? 0xFFFFFF : 0xC0C0C0;
  }));
  // The marks go in after CollectPage, which allocates the map again and fills it with 0xF0.
  for (LONG x = 0; x < 3; ++x) pdev_.ObjectMap.Data()[x] = x == 2 ? 0x0F : 0xE1;
  ASSERT_TRUE(Convert());
  EXPECT_EQ(MapByte(0, 0), 0xF0);
  EXPECT_EQ(MapByte(1, 0), 0xE1);
  EXPECT_EQ(MapByte(2, 0), 0x0F);
}

TEST_F(ConversionTest, MonochromeSideWithBlackSettingsHandsOverGrey) {
  pdev_.Rotate180 = 1;
  private_.FrontSide.Monochrome = 1;
  ASSERT_NO_FATAL_FAILURE(
      CollectPage(kCardWidth, kCardHeight, [](LONG, LONG) -> ULONG { return 0x204060; }));
  ASSERT_TRUE(Convert());
  EXPECT_EQ(record_.settings.PlaneIndex, 0);
  ASSERT_EQ(record_.strip.size(), static_cast<size_t>(kCardWidth) * kCardHeight);
  // The weights add up to 1024, so the shift by 10 divides by their sum: (38464 + 11232 + 9792) >>
  // 10 = 58.
  EXPECT_EQ(record_.strip[0], (601 * 0x40 + 117 * 0x60 + 306 * 0x20) >> 10);

  private_.FrontSide.BlackSettingsOn = 0;
  // Clears what the first conversion recorded, so the size checked below can only come from the
  // second.
  record_ = {};
  ASSERT_NO_FATAL_FAILURE(
      CollectPage(kCardWidth, kCardHeight, [](LONG, LONG) -> ULONG { return 0x204060; }));
  ASSERT_TRUE(Convert());
  EXPECT_EQ(record_.strip.size(), static_cast<size_t>(kCardWidth) * kCardHeight * 3);
}

struct AdjustCase {
  const char* name;
  SHORT brightness;
  ULONG in;
  ULONG out;
};
// GoogleTest finds this by the argument's namespace and prints the case name on failure instead of
// raw bytes.
void PrintTo(const AdjustCase& c, std::ostream* out) { *out << c.name; }

class AdjustTest : public ConversionTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustTest, ColourLibraryAdjustsOnlyWhatItMay) {
  const AdjustCase& c = GetParam();
  pdev_.Rotate180 = 1;
  private_.FrontSide.Brightness = c.brightness;
  pdev_.Libraries.ColorAdjustmentN = Darken;
  ASSERT_NO_FATAL_FAILURE(CollectPage(kCardWidth, kCardHeight, [&](LONG, LONG) { return c.in; }));
  ASSERT_TRUE(Convert());
  EXPECT_EQ(StripPixel(100, 100), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, AdjustTest,
    ::testing::Values(AdjustCase{"ColourIsAdjusted", 5, 0x806040, 0x765636},
                      AdjustCase{"WhiteStays", 5, 0xFFFFFF, 0xFFFFFF},
                      AdjustCase{"BlackStays", 5, 0x000000, 0x000000},
                      AdjustCase{"AllZeroMakesNoCall", 0, 0x806040, 0x806040},
                      AdjustCase{"OutOfRangeMakesNoCall", 101, 0x806040, 0x806040}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ConversionTest, DriverMatchingChangesColoursAndOnlyWhenChosen) {
  pdev_.Rotate180 = 1;
  ASSERT_NO_FATAL_FAILURE(
      CollectPage(kCardWidth, kCardHeight, [](LONG, LONG) -> ULONG { return 0x20C040; }));
  public_.dmICMMethod = 2;
  ASSERT_TRUE(Convert());
  EXPECT_EQ(StripPixel(9, 9), 0x20C040u);

  public_.dmICMMethod = DMICMMETHOD_DRIVER;
  record_ = {};
  ASSERT_NO_FATAL_FAILURE(
      CollectPage(kCardWidth, kCardHeight, [](LONG, LONG) -> ULONG { return 0x20C040; }));
  ASSERT_TRUE(Convert());
  EXPECT_NE(StripPixel(9, 9), 0x20C040u);
  // The exact result is left to the transform; a page of one colour must still come out as one
  // colour, far apart pixels included.
  EXPECT_EQ(StripPixel(9, 9), StripPixel(1000, 2000));
}

TEST_F(ConversionTest, DriverMatchingKeepsOneTransformForTheDocument) {
  public_.dmICMMethod = DMICMMETHOD_DRIVER;
  ASSERT_NO_FATAL_FAILURE(
      CollectPage(kCardWidth, kCardHeight, [](LONG, LONG) -> ULONG { return 0x20C040; }));
  ASSERT_TRUE(Convert());
  ASSERT_TRUE(pdev_.Scratch.Matching.IsOpen());
  // Read before record_ is cleared, because StripPixel looks into it.
  const ULONG first = StripPixel(9, 9);
  record_ = {};
  pdev_.PageNumber = 2;
  ASSERT_NO_FATAL_FAILURE(
      CollectPage(kCardWidth, kCardHeight, [](LONG, LONG) -> ULONG { return 0x20C040; }));
  ASSERT_TRUE(Convert());
  EXPECT_EQ(StripPixel(9, 9), first);
  // The end of the document releases it.
  pdev_.Scratch.Free();
  EXPECT_FALSE(pdev_.Scratch.Matching.IsOpen());
}

// CollectPage calls the colour function for 24-bit pages only, so Where is unused here. No strip
// is handed over, yet the page counts as converted and its last-page flag reaches ZEndPage.
TEST_F(ConversionTest, PagesWithoutRowsAreStartedAndEnded) {
  ASSERT_NO_FATAL_FAILURE(CollectPage(kCardWidth, kCardHeight, Where, 3, 8));
  EXPECT_TRUE(Convert(1));
  EXPECT_EQ(record_.calls, (std::vector<std::string>{"ZStartPage", "ZEndPage(1)"}));
}

// Placing fails ahead of ZStartPage, but ZEndPage is still called and the open flag cleared,
// unlike a page that ZStartPage refuses.
TEST_F(ConversionTest, ThirtyTwoBitPageFailsPlacingAndIsEnded) {
  ASSERT_NO_FATAL_FAILURE(CollectPage(kCardWidth, kCardHeight, Where, 6, 32));
  EXPECT_FALSE(Convert());
  EXPECT_EQ(record_.calls, (std::vector<std::string>{"ZEndPage(0)"}));
  EXPECT_EQ(pdev_.Flags & kPageOpen, 0u);
}

TEST_F(ConversionTest, RefusedPageStaysOpen) {
  record_.startPageResult = 0;
  ASSERT_NO_FATAL_FAILURE(CollectPage(kCardWidth, kCardHeight, Where));
  EXPECT_FALSE(Convert());
  EXPECT_EQ(record_.calls, (std::vector<std::string>{"ZStartPage"}));
  EXPECT_NE(pdev_.Flags & kPageOpen, 0u);
}

TEST_F(ConversionTest, UnknownCallbackFailsBeforeAnyCall) {
  ASSERT_NO_FATAL_FAILURE(CollectPage(kCardWidth, kCardHeight, Where, 7));
  EXPECT_FALSE(Convert());
  EXPECT_TRUE(record_.calls.empty());
}

// Sources of one and two rows or columns are placed from the pixels they have.
TEST(Placing, TinySourcesRepeatTheirEdges) {
  for (LONG size : {1, 2}) {
    std::vector<BYTE> source(static_cast<size_t>(size) * size * 3);
    // Counting from 1 makes the bytes distinct and different from the card's 0xFF fill, so a
    // copied pixel can be told from an untouched one.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<BYTE>(i + 1);
    std::vector<BYTE> card(8 * 8 * 3 + 1, 0xFF);
    DWORD written = 0;
    ASSERT_TRUE(CropToPrintableArea(size, size, 8, 8, 24, size * 3, 24, source.data(),
                                    static_cast<DWORD>(source.size()), card.data(),
                                    static_cast<DWORD>(card.size()), &written));
    EXPECT_EQ(written, 8u * 8 * 3);
    // With no third row or column to repeat, the corner takes the last one there is: for size 2
    // that is offset 1 * 2 * 3 + 1 * 3 = 9, the byte with value 10.
    EXPECT_EQ(card[0], source[(size - 1) * size * 3 + (size - 1) * 3]);
  }
}

TEST(Placing, RefusesBuffersTooSmall) {
  std::vector<BYTE> source(10 * 10 * 3), card(20 * 20 * 3);
  DWORD written = 0;
  // The source needs 10 * 10 * 3 = 300 bytes and the card 20 * 20 * 3 = 1200; this call and the
  // next are each one byte short.
  EXPECT_FALSE(CropToPrintableArea(10, 10, 20, 20, 24, 30, 60, source.data(), 299, card.data(),
                                   static_cast<DWORD>(card.size()), &written));
  EXPECT_FALSE(CropToPrintableArea(10, 10, 20, 20, 24, 30, 60, source.data(),
                                   static_cast<DWORD>(source.size()), card.data(), 1199, &written));
  // Here both buffers are large enough for two bytes a pixel, so it is the 16-bit depth that is
  // refused.
  EXPECT_FALSE(CropToPrintableArea(10, 10, 20, 20, 16, 20, 40, source.data(),
                                   static_cast<DWORD>(source.size()), card.data(),
                                   static_cast<DWORD>(card.size()), &written));
}

}  // namespace
