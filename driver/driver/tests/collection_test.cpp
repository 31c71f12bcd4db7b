// Page collection: bands gathered into the page buffer, the page records, the device state.
#include <windows.h>
#include <wide_string.h>
#include <winddi.h>

#include <cstring>

#include "plugin_fixture.h"

namespace {

using printer_core::CoreDevice;
using printer_core::Document;
using printer_core::Image;
using printer_core::ImageObject;
using printer_core::Page;
using printer_core::PageObserver;

// A page image whose pixels say where they are: blue and green the low bytes of x and y, red
// their high bits.
ULONG PositionColor(LONG x, LONG y) {
  const ULONG red = ((x >> 8) & 0x0F) | (((y >> 8) & 0x0F) << 4);
  return (red << 16) | ((static_cast<ULONG>(y) & 0xFF) << 8) | (static_cast<ULONG>(x) & 0xFF);
}

Image PositionImage(SIZEL size) {
  Image image = Image::Blank(size.cx, size.cy);
  for (LONG y = 0; y < size.cy; ++y)
    for (LONG x = 0; x < size.cx; ++x) image.SetPixel(x, y, PositionColor(x, y));
  return image;
}

// What the plug-in holds when each page has been sent.
struct CollectedPage {
  BITMAPINFOHEADER header;
  DWORD bufferSize;
  LONG wrongPixels = 0;
  DWORD pageNumber;
  DWORD sheetCount;
  bool pageOpen;
  std::vector<PageGeometry> records;
  LONG printableLeft;
  LONG printableTop;
  DWORD mapSize;
};

class Collector : public PageObserver {
 public:
  void PageSent(CoreDevice& device, int) override {
    const RenderPdev& pdev = *static_cast<RenderPdev*>(device.Devobj().pdevOEM);
    CollectedPage page = {.header = pdev.BandHeader,
                          .bufferSize = pdev.PageBuffer.Size(),
                          .pageNumber = pdev.PageNumber,
                          .sheetCount = pdev.SheetCount,
                          .pageOpen = (pdev.Flags & kPageOpen) != 0,
                          .records = pdev.GeometryRecords,
                          .printableLeft = pdev.PrintableLeft,
                          .printableTop = pdev.PrintableTop,
                          .mapSize = pdev.ObjectMap.Size()};
    const LONG rows = pdev.BandRows();
    if (rows > 0) {
      const DWORD stride = pdev.PageBuffer.Size() / rows;
      for (LONG y = 0; y < rows; ++y) {
        for (LONG x = 0; x < pdev.BandHeader.biWidth; ++x) {
          const BYTE* p = pdev.PageBuffer.Data() + y * stride + x * 3;
          const ULONG color = p[0] | (p[1] << 8) | (p[2] << 16);
          if (color != PositionColor(x, y)) ++page.wrongPixels;
        }
      }
    }
    pages.push_back(std::move(page));
  }
  std::vector<CollectedPage> pages;
};

struct RotationCase {
  const char* name;
  SHORT duplex;
  SHORT rotate;
  SHORT orientation;
  std::vector<DWORD> rotate180;  // per page
};

const RotationCase kRotationCases[] = {
    {"DuplexPortrait", DMDUP_VERTICAL, 0, DMORIENT_PORTRAIT, {0, 1, 0}},
    {"SimplexPortrait", DMDUP_SIMPLEX, 0, DMORIENT_PORTRAIT, {0, 0, 0}},
    {"DuplexLandscape", DMDUP_VERTICAL, 0, DMORIENT_LANDSCAPE, {0, 0, 0}},
    {"BothSidesTurned", DMDUP_VERTICAL, 3, DMORIENT_PORTRAIT, {1, 1, 1}},
    {"FrontTurned", DMDUP_VERTICAL, 1, DMORIENT_PORTRAIT, {1, 0, 1}},
    {"BackTurned", DMDUP_VERTICAL, 2, DMORIENT_PORTRAIT, {0, 1, 0}},
    {"NoneTurned", DMDUP_VERTICAL, 4, DMORIENT_PORTRAIT, {0, 0, 0}},
};

void PrintTo(const RotationCase& c, std::ostream* out) {
  *out << c.name;
}

class CollectionTest : public PluginTest, public ::testing::WithParamInterface<RotationCase> {};

// Bands of 100 rows (the last one short) gather into one page of the printable surface, which
// sits centred on the card; every page gets its record and its turn.
TEST_P(CollectionTest, PagesCollectWholeWithTheirRecords) {
  const RotationCase& c = GetParam();
  const bool portrait = c.orientation == DMORIENT_PORTRAIT;
  const SIZEL surface = portrait ? SIZEL{1276, 2022} : SIZEL{2022, 1276};
  const SIZEL card = portrait ? SIZEL{1324, 2112} : SIZEL{2112, 1324};
  Document document;
  document.pageSize = surface;
  const Image image = PositionImage(surface);
  for (size_t i = 0; i < c.rotate180.size(); ++i)
    document.pages.push_back({{ImageObject{image, {0, 0, surface.cx, surface.cy}}}});

  printer_core::JobOptions options = PortraitJob([&](DEVMODEW& publicDm, PrivateDevmode& dm) {
    publicDm.dmOrientation = c.orientation;
    publicDm.dmDuplex = c.duplex;
    publicDm.dmPaperSize = 9;
    dm.Rotate = c.rotate;
  });
  options.bandHeight = 100;
  Collector collector;
  const auto result = printer_core::Print(Core(), document, options, &collector);
  ASSERT_TRUE(result.ok) << result.failedCall;

  ASSERT_EQ(collector.pages.size(), c.rotate180.size());
  const LONG stride = ((surface.cx * 3 + 3) / 4) * 4;
  for (size_t i = 0; i < collector.pages.size(); ++i) {
    const CollectedPage& page = collector.pages[i];
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(page.header.biWidth, surface.cx);
    EXPECT_EQ(page.header.biHeight, surface.cy);
    EXPECT_EQ(page.header.biBitCount, 24);
    EXPECT_EQ(page.header.biSizeImage, static_cast<DWORD>(stride * surface.cy));
    EXPECT_EQ(page.bufferSize, page.header.biSizeImage);
    EXPECT_EQ(page.wrongPixels, 0);
    EXPECT_EQ(page.pageNumber, i + 1);
    EXPECT_EQ(page.sheetCount, i + 1);
    EXPECT_TRUE(page.pageOpen);
    EXPECT_EQ(page.printableLeft, (card.cx - surface.cx) / 2);
    EXPECT_EQ(page.printableTop, (card.cy - surface.cy) / 2);
    EXPECT_EQ(page.mapSize, static_cast<DWORD>(card.cx * card.cy));
    // The record of page n has index n; the first one is the document's.
    ASSERT_EQ(page.records.size(), i + 2);
    for (size_t n = 1; n < page.records.size(); ++n) {
      EXPECT_EQ(page.records[n].Orientation, c.orientation);
      EXPECT_EQ(page.records[n].PaperSize, 9);
      EXPECT_EQ(page.records[n].Rotate180, c.rotate180[n - 1]) << "page " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rotations, CollectionTest, ::testing::ValuesIn(kRotationCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A device driven band by band, as the core does, with bands it makes itself.
class BandTest : public PluginTest {
 protected:
  void Start(int bitsPerPixel = 24) {
    printer_core::JobOptions options = PortraitJob();
    options.bitsPerPixel = bitsPerPixel;
    device_ = std::make_unique<CoreDevice>(Core(), options, SIZEL{4, 4});
    ASSERT_TRUE(device_->Enabled());
    ASSERT_TRUE(device_->Call<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(
        device_->Surface(), const_cast<LPWSTR>(TEXT("Doc")), 7));
    ASSERT_TRUE(device_->Call<PFN_DrvStartPage>(INDEX_DrvStartPage)(device_->Surface()));
  }

  // One band of `rows` rows of 4 pixels, every byte `fill`.
  HRESULT Band(LONG rows, BYTE fill, DWORD callbackId = 5, BOOL blank = FALSE,
               PBYTE* result = nullptr, DWORD sizeImage = 0) {
    bits_.assign(16 * rows, fill);
    BITMAPINFOHEADER header = {.biSize = 40,
                               .biWidth = 4,
                               .biHeight = rows,
                               .biPlanes = 1,
                               .biBitCount = 24,
                               .biSizeImage = sizeImage != 0 ? sizeImage : 16u * rows};
    IPPARAMS params = {.dwSize = sizeof(IPPARAMS), .bBanding = TRUE, .bBlankBand = blank};
    PBYTE ignored = nullptr;
    return Core().Plugin()->ImageProcessing(&device_->Devobj(), bits_.data(), &header, nullptr,
                                            callbackId, &params, result ? result : &ignored);
  }

  RenderPdev& State() { return Pdev(*device_); }

  std::unique_ptr<CoreDevice> device_;
  std::vector<BYTE> bits_;
};

TEST_F(BandTest, BandsAppendInOrderAndAreConsumed) {
  ASSERT_NO_FATAL_FAILURE(Start());
  PBYTE result = nullptr;
  ASSERT_EQ(Band(2, 0x11, 5, FALSE, &result), S_OK);
  EXPECT_EQ(result, reinterpret_cast<PBYTE>(1));
  EXPECT_EQ(bits_, std::vector<BYTE>(32, 0xFF));
  ASSERT_EQ(Band(1, 0x22, 5, TRUE), S_OK);
  ASSERT_EQ(Band(1, 0x33), S_OK);

  std::vector<BYTE> expected(32, 0x11);
  expected.insert(expected.end(), 16, 0xFF);  // the blank band is white
  expected.insert(expected.end(), 16, 0x33);
  const RenderPdev& pdev = State();
  EXPECT_EQ(
      std::vector<BYTE>(pdev.PageBuffer.Data(), pdev.PageBuffer.Data() + pdev.PageBuffer.Size()),
      expected);
  EXPECT_EQ(pdev.BandRows(), 4);
  EXPECT_EQ(pdev.BandHeader.biSizeImage, 64u);
  EXPECT_EQ(pdev.CallbackId, 5u);
  EXPECT_EQ(pdev.PaletteCount(), 0u);
}

TEST_F(BandTest, PaletteOfTheFirstBand) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(Band(1, 0, 1), S_OK);
  const RenderPdev& pdev = State();
  ASSERT_EQ(pdev.PaletteCount(), 2u);
  const BYTE twoColors[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
  EXPECT_EQ(std::memcmp(pdev.Palette.Data(), twoColors, 8), 0);

  // The device palette of a 24-bit surface has no entries to read, one of 32 bits none at all:
  // neither gives a 16- or 256-colour band palette.
  for (int bits : {24, 32}) {
    ASSERT_NO_FATAL_FAILURE(Start(bits));
    EXPECT_EQ(Band(1, 0, 2), E_FAIL) << bits;
    EXPECT_EQ(State().PageBuffer.Size(), 0u);
    EXPECT_EQ(State().HeaderRecorded, 0u);
  }
}

// A band that cannot be added discards the page, buffer and counters together, and the next
// band starts a new page collection.
TEST_F(BandTest, FailedBandResetsTheCollection) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(Band(2, 0x44), S_OK);
  EXPECT_EQ(Band(1, 0x55, 5, FALSE, nullptr, 0xFFFFFFF0), E_FAIL);
  EXPECT_EQ(State().PageBuffer.Size(), 0u);
  EXPECT_EQ(State().BandRows(), 0);
  EXPECT_EQ(State().BandHeader.biSizeImage, 0u);
  EXPECT_EQ(State().HeaderRecorded, 0u);
  ASSERT_EQ(Band(1, 0x66), S_OK);
  EXPECT_EQ(State().BandRows(), 1);
  EXPECT_EQ(State().PageBuffer.Size(), 16u);
  EXPECT_EQ(State().PageBuffer.Data()[0], 0x66);
}

TEST_F(PluginTest, EnablePdevPaletteCapabilityAndPrintableOffset) {
  for (int bits : {24, 32}) {
    printer_core::JobOptions options = PortraitJob();
    options.bitsPerPixel = bits;
    CoreDevice device(Core(), options, {1276, 2022});
    ASSERT_TRUE(device.Enabled());
    SCOPED_TRACE(bits);
    EXPECT_EQ(device.DevInfo().hpalDefault != nullptr, bits == 24);
    EXPECT_EQ(Pdev(device).DefaultPalette, device.DevInfo().hpalDefault);
    EXPECT_NE(device.DevInfo().flGraphicsCaps & GCAPS_ICM, 0u);
    EXPECT_EQ(Pdev(device).PrintableLeft, 24);
    EXPECT_EQ(Pdev(device).PrintableTop, 45);
    EXPECT_EQ(Pdev(device).PageNumber, 1u);
    EXPECT_EQ(WideString(Pdev(device).PrinterName), TEXT("V820"));
  }
}

// A reset of the device context carries the page being collected and the document into the
// new device, which owns copies of the buffers: both devices end without freeing the other's.
TEST_F(BandTest, ResetCarriesTheDocumentIntoTheNewDevice) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(Band(2, 0x77, 1), S_OK);
  CoreDevice next(Core(), PortraitJob(), {4, 4});
  ASSERT_TRUE(next.Enabled());
  ASSERT_EQ(Core().Plugin()->ResetPDEV(&device_->Devobj(), &next.Devobj()), S_OK);

  const RenderPdev& from = State();
  const RenderPdev& to = Pdev(next);
  EXPECT_EQ(to.Flags, from.Flags);
  EXPECT_NE(to.Flags & kDocumentStarted, 0u);
  EXPECT_EQ(to.BandRows(), 2);
  EXPECT_EQ(to.PageNumber, 1u);
  EXPECT_EQ(to.JobId, 7u);
  ASSERT_EQ(to.PageBuffer.Size(), 32u);
  EXPECT_NE(to.PageBuffer.Data(), from.PageBuffer.Data());
  EXPECT_EQ(to.PageBuffer.Data()[31], 0x77);
  EXPECT_NE(to.Palette.Data(), from.Palette.Data());
  EXPECT_EQ(to.PaletteCount(), 2u);
  EXPECT_NE(to.ObjectMap.Data(), from.ObjectMap.Data());
  EXPECT_EQ(to.ObjectMap.Size(), from.ObjectMap.Size());
  EXPECT_EQ(to.DefaultPalette, next.DevInfo().hpalDefault);
  EXPECT_EQ(to.GeometryRecords.size(), 2u);

  DEVOBJ empty = {};
  EXPECT_EQ(Core().Plugin()->ResetPDEV(&empty, &next.Devobj()), E_FAIL);
  EXPECT_EQ(Core().Plugin()->ResetPDEV(&next.Devobj(), &empty), S_OK);
}

// Page n is handed over when page n + 1 starts and the last one at the end of the document:
// each start closes the collected page and opens the next, with a fresh object map.
TEST_F(BandTest, StartPageClosesTheCollectedPageAndOpensTheNext) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(Band(2, 0x10), S_OK);
  State().ObjectMap.Data()[0] = 0xE1;
  ASSERT_TRUE(device_->Call<PFN_DrvStartPage>(INDEX_DrvStartPage)(device_->Surface()));
  EXPECT_EQ(State().PageNumber, 2u);
  EXPECT_EQ(State().GeometryRecords.size(), 3u);
  EXPECT_EQ(State().PageBuffer.Size(), 0u);
  EXPECT_EQ(State().BandRows(), 0);
  EXPECT_EQ(State().ObjectMap.Data()[0], 0xF0);

  // A start without collected rows keeps the open page.
  ASSERT_TRUE(device_->Call<PFN_DrvStartPage>(INDEX_DrvStartPage)(device_->Surface()));
  EXPECT_EQ(State().PageNumber, 2u);

  ASSERT_EQ(Band(1, 0x20), S_OK);
  ASSERT_TRUE(device_->Call<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(device_->Surface(), 0));
  EXPECT_EQ(State().PageBuffer.Size(), 0u);
  EXPECT_EQ(State().ObjectMap.Size(), 0u);
  EXPECT_TRUE(State().GeometryRecords.empty());

  // The document has ended: a second document on the device starts afresh.
  ASSERT_TRUE(device_->Call<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(
      device_->Surface(), const_cast<LPWSTR>(TEXT("Again")), 8));
  EXPECT_EQ(State().JobId, 8u);
  EXPECT_EQ(State().PageNumber, 0u);
  EXPECT_NE(State().ObjectMap.Size(), 0u);
}

struct NameCase {
  const WCHAR* given;
  const WCHAR* kept;
};

TEST_F(PluginTest, StartDocKeepsTheDocumentNamesLastComponent) {
  const WideString seventy(70, TEXT('n'));
  const NameCase cases[] = {
      {TEXT("C:\\Cards\\Front.bmp"), TEXT("Front.bmp")},
      {TEXT("http://host/a/Back.png"), TEXT("Back.png")},
      {TEXT("/Root"), TEXT("/Root")},
      {seventy.c_str(), nullptr},
  };
  for (const NameCase& c : cases) {
    CoreDevice device(Core(), PortraitJob(), {16, 16});
    ASSERT_TRUE(device.Call<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(device.Surface(),
                                                                const_cast<LPWSTR>(c.given), 1));
    const WideString kept = c.kept ? c.kept : WideString(64, TEXT('n'));
    EXPECT_EQ(WideString(Pdev(device).DocumentName), kept);
    EXPECT_EQ(Pdev(device).PageNumber, 0u);
  }
}

}  // namespace
