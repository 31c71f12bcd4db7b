// The object map of drawn pages: each row draws a few objects through the core and reads the
// map bytes (and colours) of chosen pixels back when the page has been sent.
#include <functional>

#include "plugin_fixture.h"

// A namespace of its own keeps the using-directive to this file.
namespace object_map_test {
namespace {

using namespace printer_core;

// The printable surface sits 24 dots from the left and 45 from the top of the card.
constexpr SIZEL kSurface = {1276, 2022};
// The margins are the same on opposite edges: 1276 + 2 * 24 gives the card's width of 1324, and
// 2022 + 2 * 45 its height of 2112. The object map covers the whole card while drawing and the
// page buffer use the printable surface, so these offsets apply to map lookups only.
constexpr LONG kLeft = 24;
constexpr LONG kTop = 45;
constexpr LONG kCardWidth = 1324;

constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kRed = 0xFF0000;

// The probes rely on this glyph covering a block from its origin to 19 dots right and 31 down:
// text at (0, 0) is expected to mark (19, 31) but not (20, 0).
TextObject Text(LONG x, LONG y, ULONG color) {
  return {.origin = {x, y}, .text = TEXT("A"), .color = color};
}

RectObject Rect(LONG left, LONG top, LONG right, LONG bottom, ULONG color) {
  return {{left, top, right, bottom}, color};
}

// A 24-bit image of one colour, or of two halves.
ImageObject Picture(RECTL dest, LONG width, LONG height, ULONG left, ULONG right) {
  // The split is at width / 2 in source pixels, so when `dest` is larger than the image the halves
  // are stretched with it. Passing the same colour twice gives a plain image.
  Image image = Image::Blank(width, height);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) image.SetPixel(x, y, x < width / 2 ? left : right);
  return {std::move(image), dest, std::nullopt};
}

// A 1-bit image: index 0 black, 1 white; the left half black.
ImageObject MonoPicture(RECTL dest, LONG width, LONG height,
                        std::optional<ULONG> transparent = std::nullopt) {
  Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 1;
  // Width, height and depth must be set before this line because Stride() depends on them. Filling
  // with ones makes the whole image white, padding included, so the loop has to clear just the
  // left half.
  image.bits.assign(static_cast<size_t>(image.Stride()) * height, 0xFF);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width / 2; ++x) image.SetPixel(x, y, 0);
  return {std::move(image), dest, transparent};
}

// One pixel to read back once its page has been sent. Without a colour, only the map byte is
// compared.
struct Probe {
  int page;  // 1-based
  LONG x;    // on the printable surface
  LONG y;
  BYTE mapByte;
  std::optional<ULONG> color;
};

struct MapCase {
  const char* name;
  // Applied to the front and the back alike, on top of Defaults. `record` runs after it, which is
  // how a row makes the two sides differ.
  std::function<void(SideSettings&)> side;  // both sides
  std::vector<std::vector<PageObject>> pages;
  std::vector<Probe> probes;
  std::function<void(PrivateDevmode&)> record = nullptr;
  SHORT duplex = DMDUP_SIMPLEX;
};

// Black settings on, every kind's black composite, levels at 64.
void Defaults(SideSettings& side) {
  side.Monochrome = 0;
  side.BlackSettingsOn = 1;
  side.BlackObjectText = side.BlackObjectFigure = 0;
  side.BlackObjectColorImage = side.BlackObjectMonoImage = 0;
  side.BlackLevelR = side.BlackLevelG = side.BlackLevelB = 64;
}

// An unmarked byte is 0xF0. A mark sets a low bit for its kind: 1 text, 2 monochrome image, 4
// figure, 8 colour image. With the side's BlackObject flag at 1, a high bit is cleared as well:
// text gives 0xF1 or 0xE1, a monochrome image 0xF2 or 0xD2, a figure 0xF4 or 0xB4. Marks can meet:
// a black fill over text marked 0xE1 gives 0xB5, which keeps the text's low bit but has its high
// bit set again.
const MapCase kMapCases[] = {
    {"BlackTextOverPixelsOfColoursOneAndTwo",
     [](SideSettings& s) {
       // The text spans both halves of the picture, so x = 105 lies over colour 1 and x = 115 over
       // colour 2, and both must be marked. At y = 135, below the glyph, the picture shows alone:
       // with the levels at 0 its nearly black 0x000001 is not marked.
       s.BlackObjectText = 1;
       s.BlackLevelR = s.BlackLevelG = s.BlackLevelB = 0;
     },
     {{Picture({100, 100, 120, 140}, 20, 40, 0x000001, 0x000002), Text(100, 100, kBlack)}},
     {{1, 105, 105, 0xE1, kBlack}, {1, 115, 105, 0xE1, kBlack}, {1, 105, 135, 0xF0, 0x000001}}},
    {"BlackTextKeepsItsCompositeFlag",
     [](SideSettings&) {},
     {{Text(100, 100, kBlack)}},
     {{1, 105, 105, 0xF1, kBlack}, {1, 125, 105, 0xF0, kWhite}}},
    {"WhiteTextIsPassedOn",
     [](SideSettings& s) { s.BlackObjectText = 1; },
     {{Rect(90, 90, 150, 150, kRed), Text(100, 100, kWhite)}},
     {{1, 105, 105, 0xF0, kWhite}}},
    {"ColouredTextIsRestoredNotMarked",
     [](SideSettings& s) { s.BlackObjectText = 1; },
     {{Text(100, 100, 0x0000FF)}},
     {{1, 105, 105, 0xF0, 0x0000FF}}},
    {"BlackFillOverTextSetsTheTextFlagAgain",
     [](SideSettings& s) { s.BlackObjectText = s.BlackObjectFigure = 1; },
     {{Text(100, 100, kBlack), Rect(90, 90, 150, 150, kBlack)}},
     {{1, 105, 105, 0xB5, kBlack}, {1, 145, 145, 0xB4, kBlack}}},
    {"TransparentBlitMarksOnlyEmptyPixels",
     [](SideSettings& s) {
       // Transparent index 1 leaves out the white right half. At (105, 105) the text was there
       // first and its 0xE1 stays. (125, 140) lies in the black half on empty paper and becomes
       // 0xD2, and (150, 140) lies in the part left out.
       s.BlackObjectText = 1;
       s.BlackObjectMonoImage = 1;
     },
     {{Text(100, 100, kBlack), MonoPicture({100, 100, 160, 160}, 60, 60, 1)}},
     {{1, 105, 105, 0xE1, kBlack}, {1, 125, 140, 0xD2, kBlack}, {1, 150, 140, 0xF0, kWhite}}},
    {"StretchedMonoImageMarksItsDarkPixels",
     [](SideSettings& s) { s.BlackObjectMonoImage = 1; },
     {{MonoPicture({200, 200, 280, 280}, 20, 20)}},
     {{1, 210, 210, 0xD2, kBlack}, {1, 270, 210, 0xF0, kWhite}}},
    {"StretchedColourImageMarksItsDarkPixels",
     [](SideSettings&) {},
     {{Picture({200, 200, 280, 280}, 20, 20, 0x202020, 0x808080)}},
     {{1, 210, 210, 0xF8, 0x202020}, {1, 270, 210, 0xF0, 0x808080}}},
    {"BlackSettingsOffLeaveTextFillsLinesAndStretchesUnmarked",
     [](SideSettings& s) { s.BlackSettingsOn = 0; },
     {{Text(100, 100, kBlack), Rect(300, 300, 340, 340, kBlack),
       LineObject{{400, 400}, {500, 400}, kBlack}, MonoPicture({600, 600, 680, 680}, 20, 20)}},
     {{1, 105, 105, 0xF0, kBlack},
      {1, 320, 320, 0xF0, kBlack},
      {1, 450, 400, 0xF0, kBlack},
      {1, 610, 610, 0xF0, kBlack}}},
    {"BlackSettingsOffStillMarkCopiesStrokesAndTransparentBlits",
     [](SideSettings& s) { s.BlackSettingsOn = 0; },
     {{Picture({100, 100, 120, 120}, 20, 20, kBlack, kBlack),
       LineObject{{300, 300}, {400, 300}, kBlack, 6},
       MonoPicture({500, 500, 540, 540}, 40, 40, 1)}},
     {{1, 110, 110, 0xF8, kBlack}, {1, 350, 300, 0xF4, kBlack}, {1, 505, 505, 0xF2, kBlack}}},
    {"MonochromeSideIsGated",
     [](SideSettings& s) { s.Monochrome = 1; },
     {{Text(100, 100, kBlack)}},
     {{1, 105, 105, 0xF0, kBlack}}},
    {"LineMarksItsPixelsOnly",
     [](SideSettings& s) { s.BlackObjectFigure = 1; },
     {{LineObject{{100, 300}, {300, 300}, kBlack}}},
     {{1, 200, 300, 0xB4, kBlack}, {1, 200, 301, 0xF0, kWhite}, {1, 300, 300, 0xF0, kWhite}}},
    {"StrokeMarksOnlyTheStrokedPixels",
     [](SideSettings&) {},
     {{LineObject{{100, 200}, {300, 200}, kBlack, 6}}},
     {{1, 200, 200, 0xF4, kBlack}, {1, 200, 195, 0xF0, kWhite}, {1, 200, 205, 0xF0, kWhite}}},
    {"PolygonFillAndOutlinedFill",
     [](SideSettings& s) { s.BlackObjectFigure = 1; },
     {{PolygonObject{{{100, 100}, {200, 100}, {200, 200}, {100, 200}}, kBlack, std::nullopt},
       PolygonObject{{{300, 100}, {400, 100}, {400, 200}, {300, 200}}, kBlack, kRed}}},
     {{1, 150, 150, 0xB4, kBlack}, {1, 350, 150, 0xB4, kBlack}, {1, 300, 150, 0xF0, kRed}}},
    {"MarksFollowTheBandAndThePrintableOffset",
     [](SideSettings& s) { s.BlackObjectText = 1; },
     {{Text(0, 0, kBlack), Text(600, 1500, kBlack), Text(1256, 1990, kBlack)}},
     {{1, 0, 0, 0xE1, kBlack},
      {1, 19, 31, 0xE1, kBlack},
      {1, 20, 0, 0xF0, kWhite},
      {1, 610, 1510, 0xE1, kBlack},
      {1, 1275, 2021, 0xE1, kBlack}}},
};

// A second kind of row: the sides differ and the job is two-sided.
const MapCase kDuplexCase = {
    "EvenPagesOfATwoSidedJobUseTheBackSide",
    [](SideSettings&) {},
    {{Text(100, 100, kBlack)}, {Text(100, 100, kBlack)}, {Text(100, 100, kBlack)}},
    {{1, 105, 105, 0xF1, kBlack}, {2, 105, 105, 0xE1, kBlack}, {3, 105, 105, 0xF1, kBlack}},
    [](PrivateDevmode& dm) { dm.BackSide.BlackObjectText = 1; },
    DMDUP_VERTICAL};

// Exchanged sides: the first page is the back, as the job header hands it over; a dmDuplex of 0
// is two-sided, only 1 is one-sided.
const MapCase kExchangedCases[] = {
    {"ExchangedSidesMarkTheFirstPageWithTheBack",
     [](SideSettings&) {},
     {{Text(100, 100, kBlack)}, {Text(100, 100, kBlack)}},
     {{1, 105, 105, 0xE1, kBlack}, {2, 105, 105, 0xF1, kBlack}},
     [](PrivateDevmode& dm) {
       // The duplex value of 0 in this row counts as two-sided, so the exchange takes effect: page
       // 1 uses the back, whose text flag is 1, and gives 0xE1, while page 2 uses the front and
       // gives 0xF1.
       dm.UseBack = 2;
       dm.BackSide.BlackObjectText = 1;
     },
     0},
    {"ExchangedSidesOfAOneSidedJobMarkWithTheFront",
     [](SideSettings&) {},
     {{Text(100, 100, kBlack)}, {Text(100, 100, kBlack)}},
     {{1, 105, 105, 0xE1, kBlack}, {2, 105, 105, 0xE1, kBlack}},
     [](PrivateDevmode& dm) {
       // Only the front has its text flag set, so 0xE1 on both pages shows that neither took the
       // back; the back would have given 0xF1.
       dm.UseBack = 3;
       dm.FrontSide.BlackObjectText = 1;
     },
     DMDUP_SIMPLEX},
};

void PrintTo(const MapCase& c, std::ostream* out) {
  *out << c.name;
}

// Reads the probes of a page at the moment it is sent, when the map and the page buffer hold that
// page. It keeps a reference to the probes, so the row must outlive it.
class MapRecorder : public PageObserver {
 public:
  explicit MapRecorder(const std::vector<Probe>& probes) : probes_(probes) {}

  void PageSent(CoreDevice& device, int pageNumber) override {
    const RenderPdev& pdev = *static_cast<RenderPdev*>(device.Devobj().pdevOEM);
    // The buffer's size divided by its rows gives the bytes per row, including any padding, so no
    // row length has to be assumed.
    const DWORD stride = pdev.PageBuffer.Size() / pdev.BandRows();
    for (const Probe& probe : probes_) {
      if (probe.page != pageNumber) continue;
      SCOPED_TRACE(testing::Message()
                   << "page " << probe.page << " (" << probe.x << ", " << probe.y << ")");
      // Moves the probe from the printable surface to the card: (0, 0) is byte 45 * 1324 + 24 =
      // 59604 of the map. The colour lookup below uses the probe's own coordinates, as the page
      // buffer has no margins.
      const size_t index = static_cast<size_t>(probe.y + kTop) * kCardWidth + probe.x + kLeft;
      // A fatal failure leaves PageSent at once, so the page's remaining probes are neither read
      // nor counted.
      ASSERT_LT(index, pdev.ObjectMap.Size());
      EXPECT_EQ(pdev.ObjectMap.Data()[index], probe.mapByte);
      if (probe.color) {
        const BYTE* p = pdev.PageBuffer.Data() + probe.y * stride + probe.x * 3;
        EXPECT_EQ(static_cast<ULONG>(p[0] | (p[1] << 8) | (p[2] << 16)), *probe.color);
      }
      // Counted even when a comparison failed, since those are reported on their own. The count
      // tells whether the probe was reached at all.
      ++checked;
    }
  }
  size_t checked = 0;

 private:
  const std::vector<Probe>& probes_;
};

class ObjectMapTest : public PluginTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ObjectMapTest, MapBytesOfDrawnObjects) {
  const MapCase& c = GetParam();
  Document document;
  document.pageSize = kSurface;
  for (const auto& objects : c.pages) document.pages.push_back({objects});
  JobOptions options = PortraitJob([&](DEVMODEW& publicDm, PrivateDevmode& dm) {
    publicDm.dmDuplex = c.duplex;
    for (SideSettings* side : {&dm.FrontSide, &dm.BackSide}) {
      // The order matters: the defaults first, then the row's changes to each side, and `record`
      // last, once both sides are filled in.
      Defaults(*side);
      c.side(*side);
    }
    if (c.record) c.record(dm);
  });
  // Low enough to split the page into many bands, so a mark must be placed by its band's position.
  // Text at y = 100 reaches down to 131 and so crosses the band edge at 128.
  options.bandHeight = 64;
  MapRecorder recorder(c.probes);
  const PrintResult result = Print(Core(), document, options, &recorder);
  // Stops here on a failed print, because the counts below would then say nothing useful.
  ASSERT_TRUE(result.ok) << result.failedCall;
  EXPECT_EQ(result.failedDrawings, 0);
  // Catches probes whose page was never sent; without this check such a row would pass without
  // having compared anything.
  EXPECT_EQ(recorder.checked, c.probes.size());
}

// Joins the three groups because ValuesIn takes a single container. A new group of rows has to be
// added here to be run.
std::vector<MapCase> AllMapCases() {
  std::vector<MapCase> cases(std::begin(kMapCases), std::end(kMapCases));
  cases.push_back(kDuplexCase);
  cases.insert(cases.end(), std::begin(kExchangedCases), std::end(kExchangedCases));
  return cases;
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Scenarios, ObjectMapTest, ::testing::ValuesIn(AllMapCases()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace object_map_test
