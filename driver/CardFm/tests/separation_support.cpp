/*
 * Builds pages, settings records and bitmap files in memory, and drives one print job through the
 * format library so that a test can read the panel files it leaves. A test fills a TestPage,
 * starts a page on a SeparationJob, sends the image as strips and reads planes back by set and
 * plane number. The library's job is looked up by the calling thread's id, so a SeparationJob has
 * to be built, used and destroyed on one thread.
 */
#include "separation_support.h"

#include <gtest/gtest.h>

#include <winspool.h>

#include <cstring>

#include "format_library.h"
#include "job/job_map.h"
#include "layer_panels/bmp_format.h"
#include "winplat_testing/spooler.h"
#include <wide_string.h>

namespace separation_test {

TestPage::TestPage(UINT32 w, UINT32 h)
    : width(w), height(h), bgr(size_t{w} * h * 3, 255), map(size_t{w} * h, 0xF0) {}

// Rows are packed without padding, and x and y are not checked against the page. On a page 4 wide,
// (1, 1) is pixel 5: bytes 15 to 17 of bgr and byte 5 of map.
void TestPage::Set(UINT32 x, UINT32 y, BYTE blue, BYTE green, BYTE red, BYTE object) {
  BYTE* pixel = &bgr[(size_t{y} * width + x) * 3];
  pixel[0] = blue, pixel[1] = green, pixel[2] = red;
  map[size_t{y} * width + x] = object;
}

void TestPage::Fill(BYTE blue, BYTE green, BYTE red, BYTE object) {
  for (UINT32 y = 0; y < height; ++y)
    for (UINT32 x = 0; x < width; ++x) Set(x, y, blue, green, red, object);
}

std::vector<BYTE> TestPage::Grey() const {
  std::vector<BYTE> grey(size_t{width} * height);
  // The blue byte stands for the grey value, so a test of grey strips must put its level there;
  // green and red are dropped.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = bgr[i * 3];
  return grey;
}

DocSettings MakeDoc() {
  DocSettings doc{};
  doc.Duplex = 1;
  doc.Copies = 1;
  doc.TotalPages = 1;
  doc.Ribbon = 0;
  doc.Resolution = 600;
  return doc;
}

PageSettings MakePage(UINT32 width, UINT32 height) {
  PageSettings page{};
  page.ImageWidth = static_cast<WORD>(width);
  page.ImageHeight = static_cast<WORD>(height);
  page.Orientation = 1;
  page.LineWidth = static_cast<WORD>(width);
  page.LineCount = static_cast<WORD>(height);
  page.SourceStride = static_cast<WORD>(width);
  SideSettings& side = page.Side;
  side.BlackSettingsOn = 1;
  side.BlackMethodKOnly = 1;
  // The area's Width runs along the page rows and its Height along the columns, so the sides are
  // swapped: a 900 x 600 page gets Width 600 and Height 900.
  side.BlackArea = {
      .X = 0, .Y = 0, .Width = static_cast<SHORT>(height), .Height = static_cast<SHORT>(width)};
  return page;
}

std::vector<BYTE> MakeBmp(LONG width, LONG height, WORD bits, const std::vector<DWORD>& palette,
                          const std::function<DWORD(LONG x, LONG y)>& pixel) {
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31)
  // / 32 * 4 gives 16 bytes.
  const size_t rowBytes = (size_t(width) * bits + 31) / 32 * 4;
  const size_t headers = sizeof(BmpFileHeader) + sizeof(BmpInfoHeader);
  const size_t pixelStart = headers + palette.size() * 4;
  std::vector<BYTE> file(pixelStart + rowBytes * size_t(height), 0);

  BmpFileHeader fileHeader{.Type = kBmpSignature,
                           .FileSize = static_cast<DWORD>(file.size()),
                           .Reserved6 = 0,
                           .Reserved8 = 0,
                           .PixelStart = static_cast<DWORD>(pixelStart)};
  BmpInfoHeader info{};
  info.HeaderSize = sizeof info;
  info.Width = width;
  info.Height = height;
  info.Planes = 1;
  info.BitCount = bits;
  info.ColorsUsed = bits <= 8 ? static_cast<DWORD>(palette.size()) : 0;
  std::memcpy(file.data(), &fileHeader, sizeof fileHeader);
  std::memcpy(file.data() + sizeof fileHeader, &info, sizeof info);
  for (size_t i = 0; i < palette.size(); ++i) {
    BYTE* entry = file.data() + headers + i * 4;
    entry[0] = BYTE(palette[i]), entry[1] = BYTE(palette[i] >> 8),
    entry[2] = BYTE(palette[i] >> 16);
  }
  for (LONG y = 0; y < height; ++y) {
    // Rows are stored bottom up: in a bitmap 3 high, y = 0 goes to stored row 2.
    BYTE* row = file.data() + pixelStart + size_t(height - 1 - y) * rowBytes;
    for (LONG x = 0; x < width; ++x) {
      const DWORD value = pixel(x, y);
      switch (bits) {
        case 1:
          if (value) row[x / 8] |= BYTE(0x80 >> (x % 8));
          break;
        case 4:
          row[x / 2] |= BYTE(x % 2 ? value : value << 4);
          break;
        case 8:
          row[x] = BYTE(value);
          break;
        case 24:
          row[x * 3] = BYTE(value), row[x * 3 + 1] = BYTE(value >> 8),
                  row[x * 3 + 2] = BYTE(value >> 16);
          break;
      }
    }
  }
  return file;
}

WideString WriteTempFile(const WideString& name, const std::vector<BYTE>& bytes) {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  WideString path = WideString(folder) + name;
  const UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(file);
  DWORD written = 0;
  EXPECT_TRUE(
      WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  return path;
}

SeparationJob::SeparationJob(const DocSettings& doc) {
  static int printers = 0;
  printerName_ = TEXT("V820 ") + WideString(1, WCHAR(TEXT('A') + printers++ % 26));
  winplat::testing::AddPrinter({.name = printerName_});
  // The ASSERT macros return from the function, which a constructor does not allow, so a failed
  // step is reported and the later ones still run.
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printerName_.c_str()), printer_.Put(), nullptr));
  DOC_INFO_1W info = {.pDocName = const_cast<LPWSTR>(TEXT("Card")),
                      .pOutputFile = nullptr,
                      .pDatatype = const_cast<LPWSTR>(TEXT("RAW"))};
  EXPECT_NE(StartDocPrinterW(printer_.Get(), 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  EXPECT_EQ(ZStartJob(), 1);
  EXPECT_EQ(ZStartDoc(&doc, printer_.Get(), nullptr), 0);
  EXPECT_EQ(ZGetLastError(), 0);
}

SeparationJob::~SeparationJob() {
  ZEndJob();
  EndDocPrinter(printer_.Get());
}

CRibbon& SeparationJob::Job() {
  return *ProcessJobMap().Find(GetCurrentThreadId());
}

bool SeparationJob::StartPage(const PageSettings& page) {
  return ZStartPage(&page) == 1;
}

int SeparationJob::Strip(const TestPage& page, UINT32 firstRow, UINT32 rowCount) {
  const size_t rowBytes = size_t{page.width} * 3;
  // Rows and map both move on to firstRow, the map by the image's width. A page whose LineWidth
  // differs from that needs its own map and a direct ZOutputStrip call.
  return ZOutputStrip(page.bgr.data() + firstRow * rowBytes, firstRow, rowCount,
                      page.map.data() + size_t{firstRow} * page.width, nullptr);
}

int SeparationJob::GreyStrip(const TestPage& page) {
  const std::vector<BYTE> grey = page.Grey();
  return ZOutputStrip(grey.data(), 0, page.height, page.map.data(), nullptr);
}

void SeparationJob::EndPage() {
  ZEndPage(0);
}

std::vector<BYTE> SeparationJob::Plane(int planeSet, int plane) {
  HANDLE file = Job().PanelFiles[kPanelPlaneCount * planeSet + plane];
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return {};
  std::vector<BYTE> bytes(static_cast<size_t>(size.QuadPart));
  // The file position is saved and put back after the read, so a look at the plane between two
  // strips does not move the place where the next one is written.
  const DWORD end = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  SetFilePointer(file, static_cast<LONG>(end), nullptr, FILE_BEGIN);
  bytes.resize(got);
  return bytes;
}

BYTE SeparationJob::At(int planeSet, int plane, UINT32 x, UINT32 y) {
  const std::vector<BYTE> bytes = Plane(planeSet, plane);
  const size_t at = size_t{y} * Job().LineWidth + x;
  // A position past the end of the plane, or a plane without data, gives 0xEE, a value no test
  // expects, so the comparison fails instead of passing on a zero.
  return at < bytes.size() ? bytes[at] : BYTE{0xEE};
}

}  // namespace separation_test
