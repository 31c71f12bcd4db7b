// The sample preview: sample files of the machine's temp folder painted into a picture control,
// read back from the memory bitmap they are drawn into; the palette adjustments, sharpening by
// the format library's own UnsharpMaskImg, and the bitmap reader on malformed files.
#include <gtest/gtest.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "format_library.h"
#include "graphics_dialogs.h"
#include "sample_preview.h"
#include "test_files.h"
#include "ui_module.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;
using dialog_test::WriteMachineFile;

// At 8 bits a row of 190 pixels takes 192 bytes in the file, so the samples also exercise the
// padding. Code that indexes the file's data has to step by Stride, not by this width.
constexpr int kSampleWidth = 190;
constexpr int kSampleHeight = 160;
// The fill put into the memory bitmap before each paint: a pixel that still has it was not drawn.
// Its three channels differ, so no grey sample can produce it by chance.
constexpr COLORREF kUntouched = RGB(1, 2, 3);

// ---- Bitmap files built in the test ----

void PutU16(std::vector<BYTE>& out, size_t at, unsigned value) {
  // Low byte first, as bitmap headers are stored; the cast drops everything above bit 7. The
  // vector must already reach at + 1, because nothing is appended here.
  out[at] = static_cast<BYTE>(value);
  out[at + 1] = static_cast<BYTE>(value >> 8);
}
void PutU32(std::vector<BYTE>& out, size_t at, uint32_t value) {
  // Least significant byte first: 300 (0x012C) becomes 2C 01 00 00. Shifting an unsigned value
  // keeps the top byte free of sign bits.
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// The fields are written as they stand and not checked against each other, so a test can build a
// good image and then change one field to make it malformed. The builders fill it by position in
// braces, so the field order matters to them.
struct BmpFile {
  int width = 0;
  int height = 0;
  int bits = 8;
  DWORD compression = BI_RGB;
  // Its length, not the bit depth, decides how many entries are written and where the pixel data
  // begins.
  std::vector<RGBQUAD> table;
  std::vector<BYTE> data;  // the rows (bottom row first) or the run-length stream
  bool core = false;       // the OS/2 core header with 3-byte table entries
};

// Lays out the 14-byte file header, the info header, the colour table and the data, one after the
// other. Sizes and offsets come from what the vectors hold, while width, height, depth and
// compression are copied without a check.
std::vector<BYTE> Encode(const BmpFile& bmp) {
  const size_t header = bmp.core ? 12 : 40;
  const size_t entry = bmp.core ? 3 : 4;
  // With 256 colours the data begins at 14 + 40 + 1024 = 1078, or with the core header at 14 + 12
  // + 768 = 794.
  const size_t offset = 14 + header + entry * bmp.table.size();
  // The zero fill supplies each header field that is not set below, and the fourth byte of a
  // 4-byte table entry.
  std::vector<BYTE> out(offset, 0);
  out[0] = 'B';
  out[1] = 'M';
  // The size counts the data really present. A file cut by one byte therefore has a matching file
  // size, and the shortage shows only against its width and height.
  PutU32(out, 2, static_cast<uint32_t>(offset + bmp.data.size()));
  PutU32(out, 10, static_cast<uint32_t>(offset));
  PutU32(out, 14, static_cast<uint32_t>(header));
  if (bmp.core) {
    // The core header has 16-bit dimensions and no fields for compression, image size or colour
    // count, so compression and the table's length are not recorded in the file.
    PutU16(out, 18, static_cast<unsigned>(bmp.width));
    PutU16(out, 20, static_cast<unsigned>(bmp.height));
    PutU16(out, 22, 1);
    PutU16(out, 24, static_cast<unsigned>(bmp.bits));
  } else {
    PutU32(out, 18, static_cast<uint32_t>(bmp.width));
    // A positive height means that the bottom row comes first, which is the order the data is
    // built in.
    PutU32(out, 22, static_cast<uint32_t>(bmp.height));
    PutU16(out, 26, 1);
    PutU16(out, 28, static_cast<unsigned>(bmp.bits));
    PutU32(out, 30, bmp.compression);
    PutU32(out, 34, static_cast<uint32_t>(bmp.data.size()));
    PutU32(out, 46, static_cast<uint32_t>(bmp.table.size()));
  }
  size_t at = 14 + header;
  // Three bytes are written per entry but the step is 3 or 4, so one loop serves both headers.
  for (const RGBQUAD& c : bmp.table) {
    out[at] = c.rgbBlue;
    out[at + 1] = c.rgbGreen;
    out[at + 2] = c.rgbRed;
    at += entry;
  }
  out.insert(out.end(), bmp.data.begin(), bmp.data.end());
  return out;
}

int Stride(int width, int bits) {
  // Rounds a row up to whole 32-bit words: 190 pixels at 24 bits are 570 bytes and take 572.
  return (width * bits + 31) / 32 * 4;
}

// An 8-bit image whose pixel at (x, y from the top) is index(x, y).
BmpFile Indexed(int width, int height, std::vector<RGBQUAD> table,
                const std::function<BYTE(int, int)>& index) {
  BmpFile bmp{width, height, 8, BI_RGB, std::move(table), {}, false};
  const int stride = Stride(width, 8);
  // Bytes past the image's width are never assigned below, so the row padding stays zero.
  bmp.data.assign(static_cast<size_t>(stride) * height, 0);
  // The callback sees y from the top while the file stores the bottom row first: y = 0 lands in
  // the last stored row.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bmp.data[static_cast<size_t>(height - 1 - y) * stride + x] = index(x, y);
  return bmp;
}

// Entry i is the grey i, so a drawn channel value can be read back directly as the pixel's index.
std::vector<RGBQUAD> GreyRamp() {
  std::vector<RGBQUAD> table(256);
  for (int i = 0; i < 256; ++i)
    table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  return table;
}

// 16 hues by 16 levels, the last entry pure white.
std::vector<RGBQUAD> ColourTable() {
  // The six corners of the hue circle, red first; the 16 hues lie between them.
  const double corners[7][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                                {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  std::vector<RGBQUAD> table(256);
  for (int hue = 0; hue < 16; ++hue) {
    const double h = hue / 16.0 * 6.0;
    // The highest hue, 15, gives h = 5.625, so corner is at most 5 and corner + 1 reaches the
    // seventh row. That row repeats red to close the circle.
    const int corner = static_cast<int>(h);
    const double f = h - corner;
    for (int level = 0; level < 16; ++level) {
      // Runs from 1/16 to 1, so the darkest level of a hue is not black.
      const double v = (level + 1) / 16.0;
      BYTE rgb[3];
      for (int k = 0; k < 3; ++k) {
        // A straight blend between two neighbouring corners: hue 1 has f = 0.375 and gives 1,
        // 0.375, 0. At full level a channel of 1 comes to 0.8 + 0.25 = 1.05, and without the limit
        // below it would not fit a byte.
        const double c = corners[corner][k] * (1 - f) + corners[corner + 1][k] * f;
        // A quarter of the level lifted into every channel keeps the light levels coloured.
        rgb[k] = static_cast<BYTE>(255 * std::min(1.0, c * v * 0.8 + 0.25 * v));
      }
      table[hue * 16 + level] = RGBQUAD{rgb[2], rgb[1], rgb[0], 0};
    }
  }
  // Replaces hue 15 at level 15. Every other entry has a channel that gets only the lifted
  // quarter, so this is the table's one pure white, which the count of library calls relies on.
  table[255] = RGBQUAD{255, 255, 255, 0};
  return table;
}

BmpFile ColourSample() {
  return Indexed(kSampleWidth, kSampleHeight, ColourTable(), [](int x, int y) {
    // A white block of 29 by 30 pixels in the top right corner. Index 255 occurs nowhere else: the
    // formula below reaches it only for x of 179 or more at y = 0, which is inside this block.
    if (x > 160 && y < 30) return static_cast<BYTE>(255);
    // Hue grows from left to right in 16 bands, and level from 0 in the bottom row to 15 in the
    // top row.
    return static_cast<BYTE>((x * 16 / kSampleWidth) * 16 +
                             (kSampleHeight - 1 - y) * 15 / (kSampleHeight - 1));
  });
}

BmpFile GreySample() {
  return Indexed(kSampleWidth, kSampleHeight, GreyRamp(), [](int x, int y) {
    // The divisor 348 is the largest x + y, so the index runs from 0 at the top left to exactly
    // 255 at the bottom right and both ends of the ramp are used.
    return static_cast<BYTE>((x + y) * 255 / (kSampleWidth + kSampleHeight - 2));
  });
}

// ---- The picture control and the memory bitmap the page draws into ----

WideString TempPath(const WCHAR* name) {
  // GetTempPathW ends its result with a backslash, so the name can be appended directly.
  WCHAR folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return WideString(folder) + name;
}

// What PaintSamplePreview drew: 0x00RRGGBB per pixel, top row first.
struct Drawn {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  // The bitmap keeps blue in the lowest byte and a COLORREF keeps red there, so the channels are
  // swapped on the way out. There is no bounds check: x and y must lie inside the bitmap.
  COLORREF At(int x, int y) const {
    const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
  }
  // Goes through At because the raw words are ordered differently: the fill is stored as
  // 0x00010203, while kUntouched is 0x00030201.
  bool Untouched() const {
    for (size_t i = 0; i < pixels.size(); ++i)
      if (At(static_cast<int>(i) % width, static_cast<int>(i) / width) != kUntouched) return false;
    return true;
  }
};

// Each test gets its own machine, host window and picture control. Paint calls PaintSamplePreview
// directly, so no message loop is needed and the host stays hidden.
class SamplePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WCHAR folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    // The folder must exist before samples are written. If it is already there the call fails,
    // which does no harm.
    CreateDirectoryW(folder, nullptr);
    host_ = CreateWindowExW(0, TEXT("STATIC"), TEXT("preview host"), WS_POPUP, 0, 0, 400, 300,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    // Without a border style the button's client area is as large as the control, so Paint's
    // bitmap measures 190 by 160 and the corner pixels can be addressed by the constants.
    picture_ =
        CreateWindowExW(0, TEXT("BUTTON"), TEXT(""), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10,
                        kSampleWidth, kSampleHeight, host_, nullptr, nullptr, nullptr);
    ASSERT_NE(picture_, nullptr);
    // Both hooks are shared by the whole process. Null selects the built-in palette adjustment and
    // turns sharpening off, so each test begins there and sets only what it needs.
    ColorAdjustmentNFn = nullptr;
    UnsharpMaskImgFn = nullptr;
  }
  void TearDown() override {
    // Runs after a failed assertion too, so a recording hook cannot leak into the next test.
    ColorAdjustmentNFn = nullptr;
    UnsharpMaskImgFn = nullptr;
    // Destroying the host destroys the picture control with it. The handle is null when SetUp
    // stopped early.
    if (host_) DestroyWindow(host_);
  }

  // Returns void because the ASSERT macros need that. A fatal failure ends only this function, so
  // a test that must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
  void WriteSample(const WCHAR* name, const BmpFile& bmp) {
    ASSERT_NO_FATAL_FAILURE(WriteMachineFile(TempPath(name), Encode(bmp)));
  }
  void WriteSamples() {
    ASSERT_NO_FATAL_FAILURE(WriteSample(TEXT("pelcolor.bmp"), ColourSample()));
    ASSERT_NO_FATAL_FAILURE(WriteSample(TEXT("pelgray.bmp"), GreySample()));
  }

  // Paints as the page does: into a memory bitmap of the control's size, first filled.
  Drawn Paint(int kind, SampleAdjust adjust = {0, 0, 0, 0}, UINT action = ODA_DRAWENTIRE) {
    RECT client{};
    GetClientRect(picture_, &client);
    Drawn drawn;
    drawn.width = client.right;
    drawn.height = client.bottom;
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so the first pixel is the top left one. At 32
    // bits the rows have no padding and can be copied as one block.
    info.bmiHeader = {
        sizeof(BITMAPINFOHEADER), drawn.width, -drawn.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH fill = CreateSolidBrush(kUntouched);
    FillRect(memory, &client, fill);
    DeleteObject(fill);

    // Filled by hand in place of a WM_DRAWITEM message; the fields left out stay zero.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = action;
    item.hwndItem = picture_;
    item.hDC = memory;
    item.rcItem = client;
    // The result is 1 even when nothing is drawn, as for a focus change or a file that cannot be
    // read. EXPECT rather than ASSERT lets the clean-up below run after a failure.
    EXPECT_EQ(PaintSamplePreview(host_, memory, adjust, kind, &item), 1);
    const auto* p = static_cast<const uint32_t*>(bits);
    // The pixel memory belongs to the bitmap, so it is copied out before the bitmap is deleted.
    drawn.pixels.assign(p, p + static_cast<size_t>(drawn.width) * drawn.height);

    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return drawn;
  }

  // As a member it exists before SetUp creates files and windows, and goes away only after
  // TearDown has destroyed them.
  wt::ScopedMachine machine_;
  HWND host_ = nullptr;
  HWND picture_ = nullptr;
};

// Leaves out rgbReserved, so comparisons made through it say nothing about the fourth byte.
COLORREF ColourOf(const RGBQUAD& c) {
  return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// ---- Palette adjustments ----

struct AdjustCall {
  BYTE r, g, b;
  int count;
  int brightness, contrast, saturation;
};
// Global because the hook is a plain function pointer and cannot carry state. Tests clear it
// before they count calls.
std::vector<AdjustCall> adjustCalls;

// Stands in for the colour library: records what it is given and answers a recognisable
// change of each channel.
void RecordingAdjustment(BYTE* rgb, int count, signed char brightness, signed char contrast,
                         signed char saturation) {
  adjustCalls.push_back({rgb[0], rgb[1], rgb[2], count, brightness, contrast, saturation});
  // Each channel changes in its own way, so a mix-up of the order would show: red 200, green 100,
  // blue 50 become 100, 101 and 205.
  rgb[0] = static_cast<BYTE>(rgb[0] / 2);
  rgb[1] = static_cast<BYTE>(rgb[1] + 1);
  rgb[2] = static_cast<BYTE>(255 - rgb[2]);
}

TEST(AdjustPalette, BuiltInAndColourLibraryGiveTheseEntries) {
  // Built-in brightness adds half its value, cut toward zero: -51 gives -25, so 100 becomes 75,
  // not 74. Saturation 50 lifts the largest channel from 200 to 250 and keeps the smallest at 50;
  // the middle one stays a third of the way between them, 50 + 200 / 3 = 117. Contrast -100 gives
  // the same 84 and 171 as BuildContrastTable(0).
  const struct {
    const char* name;
    bool library;
    LONG brightness, contrast, saturation;
    RGBQUAD in;  // blue, green, red
    RGBQUAD out;
  } cases[] = {
      {"zeros keep a colour", false, 0, 0, 0, {50, 100, 200, 0}, {50, 100, 200, 0}},
      {"zeros keep a grey", false, 0, 0, 0, {77, 77, 77, 0}, {77, 77, 77, 0}},
      {"brightness adds half", false, 50, 0, 0, {100, 100, 100, 0}, {125, 125, 125, 0}},
      {"brightness halves toward zero", false, -51, 0, 0, {100, 100, 100, 0}, {75, 75, 75, 0}},
      {"brightness clamps", false, 100, 0, 0, {250, 10, 240, 0}, {255, 60, 255, 0}},
      {"brightness reaches white", false, -50, 0, 0, {255, 255, 255, 0}, {230, 230, 230, 0}},
      {"contrast -100 lifts black", false, 0, -100, 0, {0, 0, 0, 0}, {84, 84, 84, 0}},
      {"contrast -100 lowers white", false, 0, -100, 0, {255, 255, 255, 0}, {171, 171, 171, 0}},
      {"contrast +100 cuts below", false, 0, 100, 0, {124, 124, 124, 0}, {0, 0, 0, 0}},
      {"contrast +100 stretches", false, 0, 100, 0, {128, 128, 128, 0}, {145, 145, 145, 0}},
      {"contrast +100 cuts above", false, 0, 100, 0, {132, 132, 132, 0}, {255, 255, 255, 0}},
      {"saturation raises the value", false, 0, 0, 50, {50, 100, 200, 0}, {50, 117, 250, 0}},
      {"saturation keeps a grey", false, 0, 0, 50, {90, 90, 90, 0}, {90, 90, 90, 0}},
      {"values beyond 100 count as 100", false, 0, -1000, 0, {0, 0, 0, 0}, {84, 84, 84, 0}},
      {"the library gets R, G, B", true, 10, -20, 30, {50, 100, 200, 0}, {205, 101, 100, 0}},
      {"the library never gets white", true, 10, -20, 30, {255, 255, 255, 0}, {255, 255, 255, 0}},
      {"the library gets near-white", true, 0, 0, 0, {255, 255, 254, 0}, {0, 0, 127, 0}},
      {"the library gets clamped values", true, 300, -300, 0, {0, 0, 0, 0}, {255, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    adjustCalls.clear();
    ColorAdjustmentNFn = c.library ? RecordingAdjustment : nullptr;
    // AdjustPalette changes the entry in place, so it works on a copy and the original stays
    // available for the checks.
    RGBQUAD entry = c.in;
    AdjustPalette(&entry, 1, c.brightness, c.contrast, c.saturation);
    // Cleared before the checks because an ASSERT below can leave the test early, and this test
    // has no fixture to reset the hook.
    ColorAdjustmentNFn = nullptr;
    EXPECT_EQ(ColourOf(entry), ColourOf(c.out));
    EXPECT_EQ(entry.rgbReserved, 0);
    // With the library in use, pure white is left as it is and not passed on; 255, 255, 254
    // already is.
    const bool white = c.in.rgbRed == 255 && c.in.rgbGreen == 255 && c.in.rgbBlue == 255;
    if (!c.library || white) {
      EXPECT_TRUE(adjustCalls.empty());
      continue;
    }
    ASSERT_EQ(adjustCalls.size(), 1u);
    const AdjustCall& call = adjustCalls[0];
    // The library takes red first while RGBQUAD stores blue first, so this checks the reordering.
    EXPECT_EQ(RGB(call.r, call.g, call.b), ColourOf(c.in));
    EXPECT_EQ(call.count, 1);
    // The library takes signed char, which cannot hold 300, so the value has to be limited to 100
    // before it is narrowed.
    EXPECT_EQ(call.brightness, std::clamp<LONG>(c.brightness, -100, 100));
    EXPECT_EQ(call.contrast, std::clamp<LONG>(c.contrast, -100, 100));
    // The library cases keep saturation within 100, so it is compared as given.
    EXPECT_EQ(call.saturation, c.saturation);
  }
}

TEST(BuildContrastTable, IsTheIdentityAt50AndWritesEveryEntryAt0) {
  const std::array<BYTE, 256> identity = BuildContrastTable(50);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[i], i);
  // a = 0 counts as 1: s = 249, t = 84.
  const std::array<BYTE, 256> flat = BuildContrastTable(0);
  EXPECT_EQ(flat[0], 84);
  EXPECT_EQ(flat[255], 171);
  // Entries must never fall. An entry left at zero in the middle would drop below the 84 before it
  // and be caught.
  for (int i = 1; i < 256; ++i) EXPECT_GE(flat[i], flat[i - 1]);
  // 100 counts as 99: b = 124, c = 7.
  const std::array<BYTE, 256> steep = BuildContrastTable(100);
  EXPECT_EQ(steep[123], 0);
  // From 124 on the line climbs by 255 / 7 per step: (127 - 124) * 255 / 7 = 109. It reaches 255
  // at 131, and 132 checks that it stays there instead of wrapping round.
  EXPECT_EQ(steep[127], 109);
  EXPECT_EQ(steep[131], 255);
  EXPECT_EQ(steep[132], 255);
}

// ---- The paint ----

TEST_F(SamplePreviewTest, KindChoosesTheFileAndZerosShowItsColours) {
  WriteSamples();
  const BmpFile colour = ColourSample();
  const BmpFile grey = GreySample();
  const struct {
    int kind;
    const BmpFile* file;
    DWORD flags;
  } cases[] = {{kSampleColour, &colour, 0},
               {kSampleGrey, &grey, DibImage::kGreyRamp},
               {3, &grey, DibImage::kGreyRamp}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const Drawn drawn = Paint(c.kind);
    ASSERT_EQ(drawn.width, kSampleWidth);
    ASSERT_NE(SampleImage(), nullptr);
    EXPECT_EQ(SampleImage()->Flags, c.flags);
    const int stride = Stride(kSampleWidth, 8);
    // Checks a grid of pixels. With all adjustments zero each must have exactly the colour of its
    // table entry, and the row is mirrored because the file stores the bottom row first.
    for (int y = 0; y < kSampleHeight; y += 7) {
      for (int x = 0; x < kSampleWidth; x += 5) {
        const BYTE index = c.file->data[static_cast<size_t>(kSampleHeight - 1 - y) * stride + x];
        ASSERT_EQ(drawn.At(x, y), ColourOf(c.file->table[index])) << x << "," << y;
      }
    }
  }
}

TEST_F(SamplePreviewTest, GreySampleAtContrastMinus100LosesTheGreyRamp) {
  WriteSamples();
  // Brightness is the first of the four values, contrast the second and sharpness the last.
  const Drawn drawn = Paint(kSampleGrey, {0, -100, 0, 0});
  ASSERT_NE(SampleImage(), nullptr);
  // The flag goes because the adjusted table no longer maps each index to the grey of the same
  // value.
  EXPECT_EQ(SampleImage()->Flags & DibImage::kGreyRamp, 0u);
  EXPECT_EQ(ColourOf(SampleImage()->ColorTable[0]), RGB(84, 84, 84));
  EXPECT_EQ(ColourOf(SampleImage()->ColorTable[255]), RGB(171, 171, 171));
  EXPECT_EQ(drawn.At(0, 0), RGB(84, 84, 84));                                    // index 0
  EXPECT_EQ(drawn.At(kSampleWidth - 1, kSampleHeight - 1), RGB(171, 171, 171));  // index 255
  // Every paint reloads the file: the next one starts from the loaded colours again.
  Paint(kSampleGrey);
  EXPECT_EQ(SampleImage()->Flags, DibImage::kGreyRamp);
}

TEST_F(SamplePreviewTest, OnlyAWholeDrawPaints) {
  WriteSamples();
  EXPECT_TRUE(Paint(kSampleColour, {}, ODA_FOCUS).Untouched());
  EXPECT_TRUE(Paint(kSampleColour, {}, ODA_SELECT).Untouched());
  // Shows that the same file does paint, so the two checks above did not pass merely because
  // nothing could be loaded.
  EXPECT_FALSE(Paint(kSampleColour, {}, ODA_DRAWENTIRE).Untouched());
}

TEST_F(SamplePreviewTest, TheColourLibraryAdjustsEveryEntryButWhite) {
  WriteSamples();
  adjustCalls.clear();
  ColorAdjustmentNFn = RecordingAdjustment;
  const Drawn drawn = Paint(kSampleColour, {20, 0, 0, 0});
  // One call per entry, 256 less the single white one.
  EXPECT_EQ(adjustCalls.size(), 255u);
  for (const AdjustCall& call : adjustCalls) {
    EXPECT_FALSE(call.r == 255 && call.g == 255 && call.b == 255);
    EXPECT_EQ(call.brightness, 20);
  }
  // Had white been passed on, the recorder would have turned it into 127, 0, 0.
  EXPECT_EQ(drawn.At(kSampleWidth - 1, 0), RGB(255, 255, 255));  // the white corner
}

// The format library's own sharpening, recorded on the way.
struct SharpenCall {
  int width;
  UINT32 height;
  int bits;
  UINT32 rowLength;
  UINT32 length;
  float radius;
  float amount;
  std::vector<BYTE> palette;
};
std::vector<SharpenCall> sharpenCalls;

int RecordingSharpen(int width, UINT32 height, int bits, UINT32 rowLength, const BYTE* image,
                     UINT32 length, HGLOBAL* result, int* resultLength, float radius,
                     float amount) {
  // The image block begins with 1024 bytes of colour table, followed by the rows. The table is
  // copied now, since the pointer is only relied on during the call.
  sharpenCalls.push_back({width, height, bits, rowLength, length, radius, amount,
                          std::vector<BYTE>(image, image + 1024)});
  // Passes the call on to the real function, so the picture is really sharpened and the test can
  // compare pixels as well as arguments.
  return UnsharpMaskImg(width, height, bits, rowLength, image, length, result, resultLength, radius,
                        amount);
}

// A result of another size: the image stays as it was.
int WrongSizeSharpen(int, UINT32, int, UINT32, const BYTE*, UINT32, HGLOBAL* result,
                     int* resultLength, float, float) {
  static BYTE small[8 * 4];
  return UnsharpMaskImg(8, 4, 8, 8, small, sizeof small, result, resultLength, 5.0f, 1.0f);
}

// A block shorter than its header says: only what it holds is taken.
int ShortBlockSharpen(int, UINT32, int, UINT32, const BYTE* image, UINT32, HGLOBAL* result,
                      int* resultLength, float, float) {
  // Header, colour table and 100 pixels make 1164 bytes, while the header below announces 192 *
  // 160 = 30720 bytes of pixels.
  constexpr int kBytes = 40 + 1024 + 100;
  *result = GlobalAlloc(GMEM_FIXED, kBytes);
  auto* out = static_cast<BYTE*>(GlobalLock(*result));
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER),
                          kSampleWidth,
                          kSampleHeight,
                          1,
                          8,
                          BI_RGB,
                          static_cast<DWORD>(Stride(kSampleWidth, 8) * kSampleHeight),
                          0,
                          0,
                          256,
                          256};
  std::memcpy(out, &header, sizeof header);
  // The table goes back unchanged, so only the overwritten pixels can change colour.
  std::memcpy(out + 40, image, 1024);
  std::memset(out + 1064, 0, 100);  // the first 100 pixels become index 0
  GlobalUnlock(*result);
  *resultLength = kBytes;
  return 1;
}

TEST_F(SamplePreviewTest, SharpnessAboveZeroSharpensThroughTheFormatLibrary) {
  WriteSamples();
  const Drawn plain = Paint(kSampleColour, {0, 0, 0, 0});
  sharpenCalls.clear();
  UnsharpMaskImgFn = RecordingSharpen;
  // The hook is set here, so an empty call list shows that zero sharpness skips the library
  // altogether.
  EXPECT_EQ(Paint(kSampleColour, {0, 0, 0, 0}).pixels, plain.pixels);
  EXPECT_TRUE(sharpenCalls.empty());

  const Drawn sharp = Paint(kSampleColour, {0, 0, 0, 5});
  ASSERT_EQ(sharpenCalls.size(), 1u);
  const SharpenCall& call = sharpenCalls[0];
  EXPECT_EQ(call.width, kSampleWidth);
  EXPECT_EQ(call.height, static_cast<UINT32>(kSampleHeight));
  EXPECT_EQ(call.bits, 8);
  EXPECT_EQ(call.rowLength, static_cast<UINT32>(Stride(kSampleWidth, 8)));
  // Colour table plus padded rows: 1024 + 192 * 160 = 31744 bytes.
  EXPECT_EQ(call.length, 1024u + Stride(kSampleWidth, 8) * kSampleHeight);
  EXPECT_FLOAT_EQ(call.radius, 5.0f);
  // A sharpness of 5 arrives as an amount of 0.5.
  EXPECT_FLOAT_EQ(call.amount, 0.5f);
  const std::vector<RGBQUAD> table = ColourTable();
  EXPECT_EQ(std::memcmp(call.palette.data(), table.data(), 1024), 0);
  EXPECT_NE(sharp.pixels, plain.pixels);

  // Without the format library sharpness does nothing.
  UnsharpMaskImgFn = nullptr;
  EXPECT_EQ(Paint(kSampleColour, {0, 0, 0, 5}).pixels, plain.pixels);
  // A result that is not this image's size is not taken.
  UnsharpMaskImgFn = WrongSizeSharpen;
  EXPECT_EQ(Paint(kSampleColour, {0, 0, 0, 5}).pixels, plain.pixels);
}

TEST_F(SamplePreviewTest, SharpeningTakesOnlyWhatTheResultBlockHolds) {
  WriteSamples();
  const Drawn plain = Paint(kSampleGrey);
  UnsharpMaskImgFn = ShortBlockSharpen;
  const Drawn taken = Paint(kSampleGrey, {0, 0, 0, 10});
  // The first 100 pixels of the bottom row come from the block, the rest stays.
  for (int x = 0; x < kSampleWidth; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(taken.At(x, kSampleHeight - 1),
              x < 100 ? RGB(0, 0, 0) : plain.At(x, kSampleHeight - 1));
  }
  // Column 50 was replaced in the bottom row, so finding it unchanged in the rows above shows that
  // nothing spilled over.
  for (int y = 0; y < kSampleHeight - 1; y += 9) EXPECT_EQ(taken.At(50, y), plain.At(50, y));
  EXPECT_EQ(SampleImage()->Header->biClrUsed, 256u);
}

TEST_F(SamplePreviewTest, ASharpenedSampleOfFewColoursKeepsAColourForEveryPixel) {
  // 16 greys, an edge from 32 to 240: sharpening overshoots past 240 towards the white the
  // library was given for the unused entries.
  std::vector<RGBQUAD> table = GreyRamp();
  table.resize(16);
  for (int i = 0; i < 16; ++i)
    table[i] =
        RGBQUAD{static_cast<BYTE>(16 * i), static_cast<BYTE>(16 * i), static_cast<BYTE>(16 * i), 0};
  ASSERT_NO_FATAL_FAILURE(
      WriteSample(TEXT("pelgray.bmp"), Indexed(kSampleWidth, kSampleHeight, table, [](int x, int) {
                    // Index 2 is grey 32 and index 15 is grey 240, which puts one sharp edge in
                    // the middle of the picture.
                    return static_cast<BYTE>(x < kSampleWidth / 2 ? 2 : 15);
                  })));
  UnsharpMaskImgFn = UnsharpMaskImg;
  const Drawn drawn = Paint(kSampleGrey, {0, 0, 0, 10});
  ASSERT_NE(SampleImage(), nullptr);
  // The file has 16 entries, but sharpened pixels may use indexes above 15, so the image must end
  // up with a colour for each of the 256.
  EXPECT_EQ(SampleImage()->ColorCount, 256);
  bool whitened = false;
  for (int y = 0; y < kSampleHeight; y += 4) {
    for (int x = 0; x < kSampleWidth; ++x) {
      const int level = GetRValue(drawn.At(x, y));
      // Left of the edge sharpening may only darken, to the right only brighten. A pixel with an
      // index that has no proper colour would break one of these bounds.
      if (x < kSampleWidth / 2) {
        ASSERT_LE(level, 32) << x << "," << y;
      } else {
        ASSERT_GE(level, 240) << x << "," << y;
        whitened |= level == 255;
      }
    }
  }
  // At least one pixel must have overshot to white; otherwise the bounds above would also hold for
  // a picture that was not sharpened at all.
  EXPECT_TRUE(whitened);
}

TEST_F(SamplePreviewTest, ALargerSampleShowsItsCentreASmallerOneSitsTopLeft) {
  // Index = the pixel's column / 2 in the upper half, 128 + row / 2 in the lower: readable back.
  auto byPosition = [](int x, int y) { return static_cast<BYTE>(y < 100 ? x / 2 : 128 + y / 2); };
  ASSERT_NO_FATAL_FAILURE(
      WriteSample(TEXT("pelcolor.bmp"), Indexed(300, 200, GreyRamp(), byPosition)));
  const Drawn large = Paint(kSampleColour);
  const int sx = (300 - kSampleWidth) / 2;   // 55
  const int sy = (200 - kSampleHeight) / 2;  // 20
  for (int y = 0; y < kSampleHeight; y += 3) {
    for (int x = 0; x < kSampleWidth; x += 3) {
      // A control pixel shows the image pixel shifted by half of the excess on each axis, without
      // scaling.
      const BYTE v = byPosition(x + sx, y + sy);
      ASSERT_EQ(large.At(x, y), RGB(v, v, v)) << x << "," << y;
    }
  }

  ASSERT_NO_FATAL_FAILURE(
      WriteSample(TEXT("pelcolor.bmp"), Indexed(100, 80, GreyRamp(), byPosition)));
  const Drawn small = Paint(kSampleColour);
  EXPECT_EQ(small.At(0, 0), RGB(0, 0, 0));
  // The last column of the 100-pixel image, 99 / 2 = 49. Column 100 and row 80 are the first
  // outside it and keep the fill, so the small image is neither stretched nor centred.
  EXPECT_EQ(small.At(99, 0), RGB(49, 49, 49));
  EXPECT_EQ(small.At(10, 79), RGB(10 / 2, 10 / 2, 10 / 2));
  EXPECT_EQ(small.At(100, 0), kUntouched);
  EXPECT_EQ(small.At(0, 80), kUntouched);
  EXPECT_EQ(small.At(kSampleWidth - 1, kSampleHeight - 1), kUntouched);
}

// ---- The bitmap reader ----

// A 24-bit file of `colours` in vertical bands.
BmpFile Bands(int width, int height, const std::vector<COLORREF>& colours) {
  BmpFile bmp{width, height, 24, BI_RGB, {}, {}, false};
  const int stride = Stride(width, 24);
  bmp.data.assign(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Divides the width evenly among the colours: with four of them in 190 columns, x = 47 is
      // still band 0 and x = 48 begins band 1.
      const COLORREF c = colours[static_cast<size_t>(x) * colours.size() / width];
      // The row is not mirrored because all rows of a band picture are alike.
      BYTE* p = &bmp.data[static_cast<size_t>(y) * stride + 3 * x];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  return bmp;
}

BmpFile RunLength(int bits, int width, int height, std::vector<BYTE> stream) {
  std::vector<RGBQUAD> table = GreyRamp();
  // A 4-bit index reaches only 16 entries. They are the greys 0 to 15, so the nibble's value is
  // also the drawn channel value.
  if (bits == 4) table.resize(16);
  return BmpFile{width, height,
                 bits,  static_cast<DWORD>(bits == 4 ? BI_RLE4 : BI_RLE8),
                 table, std::move(stream),
                 false};
}

TEST_F(SamplePreviewTest, TheReaderTakesWhatItCanAndRefusesTheRest) {
  BmpFile truncated = GreySample();
  // Leaves 30719 of the 30720 bytes that the dimensions call for.
  truncated.data.resize(truncated.data.size() - 1);
  BmpFile core = GreySample();
  core.core = true;
  // Two rows of four bytes, two of them padding, bottom row first: 1F 3A holds the indexes 1, 15,
  // 3, 10 and shows at y = 1.
  BmpFile fourBit{
      4, 2, 4, BI_RGB, std::vector<RGBQUAD>(16), {0x1F, 0x3A, 0, 0, 0xC4, 0x05, 0, 0}, false};
  // Only red is set, at 16 times the index, so index 0xC is drawn as red 0xC0.
  for (int i = 0; i < 16; ++i) fourBit.table[i] = RGBQUAD{0, 0, static_cast<BYTE>(i * 16), 0};
  // A complete file with its two colours and one padded row, so it is the bit depth alone that
  // gets it refused.
  BmpFile oneBit{8, 1, 1, BI_RGB, GreyRamp(), {0xAA, 0, 0, 0}, false};
  oneBit.table.resize(2);
  BmpFile bitfields = GreySample();
  bitfields.compression = BI_BITFIELDS;
  BmpFile huge = GreySample();
  // 60000 * 60000 is 3.6 billion bytes, more than a signed 32-bit int can hold, while the file has
  // only the grey sample's data. A size computed in int would overflow here.
  huge.width = 60000;
  huge.height = 60000;
  BmpFile badType = GreySample();

  // The run-length streams are pairs of count and value; after a zero, 0 ends the row, 1 ends the
  // image, and 3 or more announces literals, padded to an even length. So 9, 200 asks for nine
  // pixels in a row of four and fills just those. Pixels that the stream does not reach show index
  // 0, as (2, 0) does in the first of them. In 4 bits, 7, 3C gives 3, 12, 3, 12, 3 in a row of
  // five.
  const struct {
    const char* name;
    BmpFile file;
    bool typeBroken;
    // Pixels (x, y from the top) and what they show; none when nothing is drawn.
    std::vector<std::pair<POINT, COLORREF>> shown;
  } cases[] = {
      {"a file one byte short fails", truncated, false, {}},
      {"a header other than BM fails", badType, true, {}},
      {"the core header with 3-byte entries",
       core,
       false,
       {{{0, 0}, RGB(0, 0, 0)}, {{189, 159}, RGB(255, 255, 255)}}},
      {"4 bits unpack high nibble first",
       fourBit,
       false,
       {{{0, 0}, RGB(0xC0, 0, 0)},
        {{1, 0}, RGB(0x40, 0, 0)},
        {{2, 0}, RGB(0, 0, 0)},
        {{3, 0}, RGB(0x50, 0, 0)},
        {{0, 1}, RGB(0x10, 0, 0)},
        {{1, 1}, RGB(0xF0, 0, 0)},
        {{2, 1}, RGB(0x30, 0, 0)},
        {{3, 1}, RGB(0xA0, 0, 0)},
        {{4, 0}, kUntouched}}},
      {"1 bit fails", oneBit, false, {}},
      {"bit fields fail", bitfields, false, {}},
      // A run past its row is cut at the row's end; the next row starts clean.
      {"RLE8 runs are clipped to their row",
       RunLength(8, 4, 2, {9, 200, 0, 0, 2, 50, 0, 1}),
       false,
       {{{0, 1}, RGB(200, 200, 200)},
        {{3, 1}, RGB(200, 200, 200)},
        {{4, 1}, kUntouched},
        {{0, 0}, RGB(50, 50, 50)},
        {{1, 0}, RGB(50, 50, 50)},
        {{2, 0}, RGB(0, 0, 0)}}},
      {"RLE8 literals are clipped to their row",
       RunLength(8, 3, 1, {0, 5, 10, 20, 30, 40, 50, 0, 0, 1}),
       false,
       {{{0, 0}, RGB(10, 10, 10)}, {{2, 0}, RGB(30, 30, 30)}, {{3, 0}, kUntouched}}},
      // Rows past the image are not written.
      {"RLE8 lines past the image are dropped",
       RunLength(8, 2, 1, {2, 99, 0, 0, 2, 7, 0, 0, 2, 7, 0, 1}),
       false,
       {{{0, 0}, RGB(99, 99, 99)}, {{1, 0}, RGB(99, 99, 99)}}},
      {"RLE4 runs alternate the nibbles",
       RunLength(4, 5, 1, {7, 0x3C, 0, 1}),
       false,
       {{{0, 0}, RGB(3, 3, 3)},
        {{1, 0}, RGB(12, 12, 12)},
        {{4, 0}, RGB(3, 3, 3)},
        {{5, 0}, kUntouched}}},
      {"RLE4 literals",
       RunLength(4, 3, 1, {0, 3, 0x12, 0x30, 0, 1}),
       false,
       {{{0, 0}, RGB(1, 1, 1)}, {{1, 0}, RGB(2, 2, 2)}, {{2, 0}, RGB(3, 3, 3)}}},
      {"a delta escape fails", RunLength(8, 4, 2, {0, 2, 1, 1, 0, 1}), false, {}},
      {"a stream ending early fails", RunLength(8, 4, 2, {4, 9, 0, 0, 4}), false, {}},
      {"a literal past the file's end fails", RunLength(8, 8, 1, {0, 6, 1, 2}), false, {}},
      {"plain rows beyond the file fail", huge, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes = Encode(c.file);
    // Encode always writes BM, so the type is broken in the finished bytes.
    if (c.typeBroken) bytes[1] = 'X';
    ASSERT_NO_FATAL_FAILURE(WriteMachineFile(TempPath(TEXT("pelgray.bmp")), bytes));
    const Drawn drawn = Paint(kSampleGrey);
    // A refused file must draw nothing and leave no image behind, including one loaded by an
    // earlier case.
    if (c.shown.empty()) {
      EXPECT_TRUE(drawn.Untouched());
      EXPECT_EQ(SampleImage(), nullptr);
      continue;
    }
    for (const auto& [at, colour] : c.shown)
      EXPECT_EQ(drawn.At(at.x, at.y), colour) << at.x << "," << at.y;
  }
}

TEST_F(SamplePreviewTest, AMissingFileDrawsNothing) {
  WriteSamples();
  Paint(kSampleGrey);
  // An image has to be loaded first; only then does the null below show that a failed load drops
  // the previous one.
  ASSERT_NE(SampleImage(), nullptr);
  DeleteFileW(TempPath(TEXT("pelgray.bmp")).c_str());
  EXPECT_TRUE(Paint(kSampleGrey).Untouched());
  EXPECT_EQ(SampleImage(), nullptr);
  // The colour sample is still there.
  EXPECT_FALSE(Paint(kSampleColour).Untouched());
}

TEST_F(SamplePreviewTest, A24BitSampleIsReducedToAPalette) {
  // Few colours on the 5-bit grid come back exactly.
  const std::vector<COLORREF> few = {RGB(248, 0, 0), RGB(0, 128, 0), RGB(0, 0, 200),
                                     RGB(96, 96, 96)};
  ASSERT_NO_FATAL_FAILURE(
      WriteSample(TEXT("pelcolor.bmp"), Bands(kSampleWidth, kSampleHeight, few)));
  Drawn drawn = Paint(kSampleColour);
  ASSERT_NE(SampleImage(), nullptr);
  EXPECT_EQ(SampleImage()->BitCount(), 8);
  EXPECT_EQ(SampleImage()->ColorCount, 256);
  for (size_t i = 0; i < few.size(); ++i) {
    // The middle column of each band, 23, 71, 118 and 166, well away from the borders between
    // colours.
    const int x = static_cast<int>((2 * i + 1) * kSampleWidth / (2 * few.size()));
    EXPECT_EQ(drawn.At(x, 80), few[i]) << i;
  }

  // A smooth picture of thousands of colours stays close.
  BmpFile smooth{kSampleWidth, kSampleHeight, 24, BI_RGB, {}, {}, false};
  const int stride = Stride(kSampleWidth, 24);
  smooth.data.assign(static_cast<size_t>(stride) * kSampleHeight, 0);
  // Red and blue always add up to 255, so the colours vary in two directions only: red along x and
  // green along y.
  auto colourAt = [](int x, int y) {
    return RGB(x * 255 / (kSampleWidth - 1), y * 255 / (kSampleHeight - 1),
               255 - x * 255 / (kSampleWidth - 1));
  };
  for (int y = 0; y < kSampleHeight; ++y) {
    for (int x = 0; x < kSampleWidth; ++x) {
      const COLORREF c = colourAt(x, y);
      // Mirrored here, unlike in Bands, because the colour depends on y.
      BYTE* p = &smooth.data[static_cast<size_t>(kSampleHeight - 1 - y) * stride + 3 * x];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  ASSERT_NO_FATAL_FAILURE(WriteSample(TEXT("pelcolor.bmp"), smooth));
  drawn = Paint(kSampleColour);
  long total = 0;
  int worst = 0;
  for (int y = 0; y < kSampleHeight; ++y) {
    for (int x = 0; x < kSampleWidth; ++x) {
      const COLORREF want = colourAt(x, y);
      const COLORREF got = drawn.At(x, y);
      // The largest difference of the three channels counts as the pixel's error. The byte values
      // are widened to int before the subtraction, so a negative difference is kept for abs.
      const int error = std::max({std::abs(GetRValue(want) - GetRValue(got)),
                                  std::abs(GetGValue(want) - GetGValue(got)),
                                  std::abs(GetBValue(want) - GetBValue(got))});
      total += error;
      worst = std::max(worst, error);
    }
  }
  // 256 entries for about a thousand equally used cells: a few cells apart at most.
  EXPECT_LT(total / (kSampleWidth * kSampleHeight), 24);
  // The two limits are 3 and 9 steps of 8, the distance between neighbouring values on the 5-bit
  // grid.
  EXPECT_LT(worst, 72);
}

// ---- The picture ----

// The after samples of both kinds in owner-drawn controls, painted on a thread of their own.
class PreviewWindow {
 public:
  struct Sample {
    int kind;
    SampleAdjust adjust;
  };
  // The thread is started in the body, when all members are initialised, including ready_ and
  // window_, which are declared after it. Started in the initialiser list, Run could set ready_
  // before its initial value was written.
  explicit PreviewWindow(std::vector<Sample> samples) : samples_(std::move(samples)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~PreviewWindow() {
    // A window can be destroyed only by the thread that created it, so the close is posted. It
    // leads through WM_DESTROY to the quit message, Run returns and join comes back; the members
    // must live until then because Run uses them.
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  // Called on the test's thread; it also stores the handle that the destructor posts to. Returns
  // null when the window is not found or does not become idle.
  HWND Wait() {
    for (int i = 0; i < 500 && !ready_.load(); ++i) std::this_thread::yield();
    window_ = wt::WaitForWindow(TEXT("Sample preview"));
    return window_ && wt::WaitIdle(window_) ? window_ : nullptr;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive while the window is still being created, before Run has stored
    // the pointer; those take the default path.
    auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_DRAWITEM && self) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The controls were numbered from 100 in the order of the samples, so the id leads back to
      // the index.
      const Sample& sample = self->samples_[item->CtlID - 100];
      // As the page draws: into a memory bitmap of the control's size, then copied.
      RECT client{};
      GetClientRect(item->hwndItem, &client);
      HDC memory = CreateCompatibleDC(item->hDC);
      HBITMAP bitmap = CreateCompatibleBitmap(item->hDC, client.right, client.bottom);
      HGDIOBJ old = SelectObject(memory, bitmap);
      // Starts from what the control already shows, so any area the preview leaves alone keeps its
      // background after the copy back.
      BitBlt(memory, 0, 0, client.right, client.bottom, item->hDC, 0, 0, SRCCOPY);
      PaintSamplePreview(hwnd, memory, sample.adjust, sample.kind, item);
      BitBlt(item->hDC, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
      return TRUE;
    }
    if (message == WM_CLOSE) {
      DestroyWindow(hwnd);
      return 0;
    }
    if (message == WM_DESTROY) {
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  void Run() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = TEXT("SamplePreviewTestHost");
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&wc);
    const int count = static_cast<int>(samples_.size());
    // Five samples give a window 10 + 5 * 200 = 1010 pixels wide, with a gap of 10 round every
    // control.
    HWND window = CreateWindowExW(0, wc.lpszClassName, TEXT("Sample preview"),
                                  WS_POPUP | WS_VISIBLE, 0, 0, 10 + count * (kSampleWidth + 10),
                                  kSampleHeight + 20, nullptr, nullptr, nullptr, nullptr);
    // Must be set before the message loop starts painting, because WM_DRAWITEM finds its samples
    // through it.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    for (int i = 0; i < count; ++i)
      CreateWindowExW(0, TEXT("BUTTON"), TEXT(""),
                      WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW,
                      10 + i * (kSampleWidth + 10), 10, kSampleWidth, kSampleHeight, window,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)), nullptr, nullptr);
    // Set only when all controls exist, so the waiting thread does not look for a half-built
    // window.
    ready_ = true;
    MSG msg;
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // A class can be removed only when its windows are gone, which WM_DESTROY has ensured by now.
    // The name is then free for another PreviewWindow.
    UnregisterClassW(wc.lpszClassName, nullptr);
  }

  std::vector<Sample> samples_;
  std::thread thread_;
  // Written by the window's thread and read by the test's, hence atomic. window_ needs no such
  // care because Run keeps the handle in a local variable.
  std::atomic<bool> ready_{false};
  HWND window_ = nullptr;
};

TEST_F(SamplePreviewTest, SavesThePreviewAsAPicture) {
  WriteSamples();
  // Set before the preview's thread starts, since that thread reads it while painting. The preview
  // is destroyed and its thread joined before TearDown clears the hook.
  UnsharpMaskImgFn = UnsharpMaskImg;
  PreviewWindow preview({{kSampleColour, {0, 0, 0, 0}},
                         {kSampleColour, {50, 0, 0, 0}},
                         {kSampleColour, {0, 40, 60, 10}},
                         {kSampleGrey, {50, 0, 0, 0}},
                         {kSampleGrey, {0, -100, 0, 0}}});
  HWND window = preview.Wait();
  ASSERT_NE(window, nullptr);
  // Checks that the picture was saved, not what it shows; the pixels are compared in the tests
  // above.
  EXPECT_TRUE(wt::SaveWindowPng(window, wt::TestPicturePath("sample_preview.png").string()));
}

}  // namespace
