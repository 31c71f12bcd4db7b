// DIB sections of each depth, DIBs drawn with colour tables and palettes, BITMAPCOREHEADER
// and RLE-compressed DIBs, including runs that reach past their row or the image.
#include "gdi_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using gdi_test::Canvas;

// A BITMAPINFO with room for a full colour table.
struct Info {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256] = {};
  const BITMAPINFO* Get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

Info Header(int w, int h, int bpp, DWORD compression = BI_RGB, DWORD used = 0) {
  Info info;
  info.header = {sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(bpp), compression, 0, 0, 0, used, 0};
  return info;
}

TEST(GdiDib, SectionsOfEachDepthShareTheirBitsWithTheDc) {
  for (int bpp : {1, 8, 24, 32}) {
    Info info = Header(5, 3, bpp);
    info.colors[0] = RGBQUAD{0, 0, 0, 0};
    info.colors[1] = RGBQUAD{0xFF, 0x80, 0x00, 0};  // blue 255, green 128
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr) << bpp;
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(section, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, bpp);
    EXPECT_EQ(ds.dsBm.bmWidthBytes % 4, 0);
    EXPECT_EQ(ds.dsBmih.biHeight, 3) << "bottom-up as asked";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    // The bottom row of a bottom-up DIB is its first in memory: its first pixel is (0, 2).
    auto* row = static_cast<BYTE*>(bits);
    switch (bpp) {
      case 1: row[0] = 0x80; break;
      case 8: row[0] = 1; break;
      default: row[0] = 0xFF; row[1] = 0x80; break;
    }
    EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0, 0x80, 0xFF)) << bpp;
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << bpp;
    RGBQUAD table[4] = {};
    EXPECT_EQ(GetDIBColorTable(dc, 0, 4, table), bpp == 1 ? 2u : bpp == 8 ? 4u : 0u);
    if (bpp <= 8) {
      EXPECT_EQ(table[1].rgbBlue, 0xFF);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(section));
  }
}

TEST(GdiDib, StretchDibitsDrawsAnEightBitDibThroughItsColourTableOrThePalette) {
  std::vector<BYTE> bits = {0, 1, 2, 0};  // one row of 4 pixels (already 4-byte aligned)
  Info info = Header(4, 1, 8, BI_RGB, 3);
  info.colors[0] = RGBQUAD{0, 0, 0xFF, 0};
  info.colors[1] = RGBQUAD{0, 0xFF, 0, 0};
  info.colors[2] = RGBQUAD{0xFF, 0, 0, 0};
  Canvas canvas(8, 4);
  SetStretchBltMode(canvas.dc, COLORONCOLOR);
  EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 8, 2, 0, 0, 4, 1, bits.data(), info.Get(),
                          DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 3, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 5, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(canvas.dc, 0, 2), RGB(255, 255, 255)) << "below the destination";

  // DIB_PAL_COLORS: the table holds indices into the selected palette.
  struct {
    WORD version = 0x300, count = 3;
    PALETTEENTRY entries[3] = {{10, 20, 30, PC_NOCOLLAPSE}, {40, 50, 60, 0}, {70, 80, 90, 0}};
  } logical;
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
  ASSERT_NE(palette, nullptr);
  HPALETTE previous = SelectPalette(canvas.dc, palette, FALSE);
  EXPECT_NE(previous, nullptr);
  EXPECT_NE(RealizePalette(canvas.dc), 0xFFFFFFFFu);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
  struct {
    BITMAPINFOHEADER header;
    WORD indices[3];
  } byIndex{{sizeof(BITMAPINFOHEADER), 4, 1, 1, 8, BI_RGB, 0, 0, 0, 3, 0}, {2, 1, 0}};
  StretchDIBits(canvas.dc, 0, 0, 4, 1, 0, 0, 4, 1, bits.data(),
                reinterpret_cast<const BITMAPINFO*>(&byIndex), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(70, 80, 90));
  EXPECT_EQ(GetPixel(canvas.dc, 2, 0), RGB(10, 20, 30));
  SelectPalette(canvas.dc, previous, FALSE);
  EXPECT_TRUE(DeleteObject(palette));
}

TEST(GdiDib, CoreHeaderAndOneBitRowsThroughSetDibitsToDevice) {
  struct {
    BITMAPCOREHEADER header{sizeof(BITMAPCOREHEADER), 8, 2, 1, 1};
    RGBTRIPLE colors[2] = {{0, 0, 0}, {0, 0, 0xFF}};
  } core;
  const BYTE rows[8] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};  // bottom row first
  Canvas canvas(8, 2);
  EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, 8, 2, 0, 0, 0, 2, rows,
                              reinterpret_cast<const BITMAPINFO*>(&core), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(canvas.dc, 0, 1), RGB(255, 0, 0)) << "bottom row, first pixel set";
  EXPECT_EQ(GetPixel(canvas.dc, 7, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 7, 0), RGB(255, 0, 0));
}

TEST(GdiDib, RleRunsDecodeAndStayInsideTheirRowAndTheImage) {
  Info info = Header(6, 3, 8, BI_RLE8, 4);
  info.colors[1] = RGBQUAD{0, 0, 0xFF, 0};
  info.colors[2] = RGBQUAD{0, 0xFF, 0, 0};
  info.colors[3] = RGBQUAD{0xFF, 0, 0, 0};
  const std::vector<BYTE> rle = {
      3, 1, 0, 3, 2, 3, 1, 0,  // row 0 (bottom): 1 1 1, literal 2 3 1, padded
      0, 0,                    // end of line
      200, 2,                  // row 1: a run far past the row's end
      0, 0,
      0, 2, 4, 0,              // delta: 4 right on row 2
      9, 3,                    // past the right edge
      0, 2, 0, 50,             // delta far below the image
      5, 1,
      0, 1};                   // end of bitmap
  info.header.biSizeImage = static_cast<DWORD>(rle.size());
  Canvas canvas(8, 4);
  EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 6, 3, 0, 0, 6, 3, rle.data(), info.Get(), DIB_RGB_COLORS,
                          SRCCOPY), 3);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), black = 0;
  const COLORREF expected[3][6] = {
      {black, black, black, black, blue, blue},  // top: row 2 of the DIB
      {green, green, green, green, green, green},
      {red, red, red, green, blue, red},
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(canvas.dc, x, y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(GetPixel(canvas.dc, 6, 2), RGB(255, 255, 255)) << "nothing past the image";

  // RLE4: two-pixel runs of alternating indices, and a truncated literal is ignored.
  Info four = Header(4, 1, 4, BI_RLE4, 4);
  four.colors[1] = RGBQUAD{0, 0, 0xFF, 0};
  four.colors[2] = RGBQUAD{0xFF, 0, 0, 0};
  const std::vector<BYTE> rle4 = {4, 0x12, 0, 9};
  four.header.biSizeImage = static_cast<DWORD>(rle4.size());
  Canvas small(4, 1);
  StretchDIBits(small.dc, 0, 0, 4, 1, 0, 0, 4, 1, rle4.data(), four.Get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(small.dc, 0, 0), red);
  EXPECT_EQ(GetPixel(small.dc, 1, 0), blue);
  EXPECT_EQ(GetPixel(small.dc, 2, 0), red);

  Info bad = Header(4, -1, 8, BI_RLE8);  // top-down RLE does not exist
  bad.header.biSizeImage = 2;
  EXPECT_EQ(StretchDIBits(small.dc, 0, 0, 4, 1, 0, 0, 4, 1, rle4.data(), bad.Get(), DIB_RGB_COLORS,
                          SRCCOPY), 0);
}

}  // namespace
