// Blits: raster operations, Windows' rules between mono and colour, the transparent-blit
// idiom through a mask, stretching, and clipping.
#include "gdi_pixels.h"

#include <gtest/gtest.h>

namespace {

using gdi_test::Canvas;

// A memory DC with a new bitmap of the depth selected; frees both.
struct MemoryDc {
  // Any depth other than 1 gives a 32-bit bitmap. The bitmap that was selected at first is kept
  // for the destructor.
  MemoryDc(int w, int h, int bpp) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = bpp == 1 ? CreateBitmap(w, h, 1, 1, nullptr) : CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
  }
  // The order matters: a bitmap cannot be deleted while it is selected into a DC, so the old one
  // goes back first.
  ~MemoryDc() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  void Fill(const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestination) {
  // The red bytes F0, CC and AA hold all eight combinations of pattern, source and destination
  // bits, so a wrong operation shows up in red alone. SRCERASE, for example, gives CC & ~AA = 44.
  const COLORREF P = RGB(0xF0, 0x0F, 0x33), S = RGB(0xCC, 0xAA, 0x55), D = RGB(0xAA, 0x33, 0x0F);
  // Inverting a COLORREF also sets its unused top byte: ~S is 0xFFAA5533, and the mask leaves
  // 0xAA5533.
  auto bits = [](COLORREF c) { return c & 0xFFFFFF; };
  struct Case {
    DWORD rop;
    COLORREF expected;
  } cases[] = {
      {SRCCOPY, bits(S)},         {SRCAND, bits(S & D)},          {SRCPAINT, bits(S | D)},
      {SRCINVERT, bits(S ^ D)},   {NOTSRCCOPY, bits(~S)},         {MERGEPAINT, bits(~S | D)},
      {DSTINVERT, bits(~D)},      {PATCOPY, bits(P)},             {PATINVERT, bits(P ^ D)},
      {SRCERASE, bits(S & ~D)},   {MERGECOPY, bits(P & S)},       {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
  };
  MemoryDc source(4, 4, 32);
  source.Fill(RECT{0, 0, 4, 4}, S);
  for (const Case& c : cases) {
    // A new destination for each case, since every blit changes the pixels that the next one would
    // combine with.
    MemoryDc dest(4, 4, 32);
    dest.Fill(RECT{0, 0, 4, 4}, D);
    HBRUSH brush = CreateSolidBrush(P);
    HGDIOBJ oldBrush = SelectObject(dest.dc, brush);
    ASSERT_TRUE(BitBlt(dest.dc, 1, 1, 2, 2, source.dc, 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(GetPixel(dest.dc, 1, 1), c.expected) << std::hex << c.rop;
    EXPECT_EQ(GetPixel(dest.dc, 0, 0), D) << "outside the rectangle";
    SelectObject(dest.dc, oldBrush);
    DeleteObject(brush);
  }
}

TEST(GdiBlit, ColourToMonoMakesTheBackgroundColourWhiteAndMonoToColourUsesTheDcColours) {
  MemoryDc colour(4, 1, 32);
  colour.Fill(RECT{0, 0, 2, 1}, RGB(255, 0, 255));
  colour.Fill(RECT{2, 0, 4, 1}, RGB(10, 20, 30));
  // The background colour is taken from the source DC, so it must be set here before the blit.
  // Pixels equal to it become 1, the others 0.
  SetBkColor(colour.dc, RGB(255, 0, 255));
  MemoryDc mono(4, 1, 1);
  ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(mono.dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono.dc, 3, 0), RGB(0, 0, 0));

  // Back to colour: 0 takes the destination's text colour, 1 its background colour.
  MemoryDc back(4, 1, 32);
  SetTextColor(back.dc, RGB(0, 0, 200));
  SetBkColor(back.dc, RGB(0, 200, 0));
  ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(back.dc, 0, 0), RGB(0, 200, 0));
  EXPECT_EQ(GetPixel(back.dc, 3, 0), RGB(0, 0, 200));
}

// The transparent colour's pixels keep what was behind them, whichever idiom draws them.
TEST(GdiBlit, ADibSectionBlittedThroughAMonoMaskKeepsTheTransparentPixels) {
  const COLORREF key = RGB(255, 0, 255), ink = RGB(200, 30, 30), behind = RGB(20, 120, 220);
  BITMAPINFO info{};
  // The negative height makes row 0 the top row. Eight pixels of three bytes make 24 bytes,
  // already a multiple of four, so rows carry no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(picture, nullptr);
  auto* rgb = static_cast<BYTE*>(bits);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const COLORREF c = (x >= 2 && x < 6 && y >= 2 && y < 6) ? ink : key;
      // Pixel (2, 3) starts at byte 3 * 24 + 2 * 3 = 78. The bytes are stored blue, green, red.
      BYTE* p = rgb + y * 24 + x * 3;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  HDC image = CreateCompatibleDC(nullptr);
  HGDIOBJ oldImage = SelectObject(image, picture);
  HBITMAP maskBitmap = CreateBitmap(8, 8, 1, 1, nullptr);
  HDC mask = CreateCompatibleDC(nullptr);
  HGDIOBJ oldMask = SelectObject(mask, maskBitmap);
  SetBkColor(image, key);
  BitBlt(mask, 0, 0, 8, 8, image, 0, 0, SRCCOPY);  // key -> 1, ink -> 0

  for (int idiom = 0; idiom < 2; ++idiom) {
    Canvas screen(16, 16);
    HBRUSH brush = CreateSolidBrush(behind);
    RECT all{0, 0, 16, 16};
    FillRect(screen.dc, &all, brush);
    DeleteObject(brush);
    if (idiom == 0) {
      // Mask with SRCAND, then the image with its key blacked out by SRCPAINT.
      MemoryDc cut(8, 8, 32);
      BitBlt(cut.dc, 0, 0, 8, 8, image, 0, 0, SRCCOPY);
      // The mask's 1 bits turn black and its 0 bits white, so the AND clears the key pixels and
      // keeps the ink.
      SetBkColor(cut.dc, RGB(0, 0, 0));
      SetTextColor(cut.dc, RGB(255, 255, 255));
      BitBlt(cut.dc, 0, 0, 8, 8, mask, 0, 0, SRCAND);
      // With black text and a white background on the screen DC, the mask keeps the surroundings
      // and cuts a black hole for the ink to be ORed into.
      BitBlt(screen.dc, 4, 4, 8, 8, mask, 0, 0, SRCAND);
      BitBlt(screen.dc, 4, 4, 8, 8, cut.dc, 0, 0, SRCPAINT);
    } else {
      // XOR, AND with the mask, XOR again.
      BitBlt(screen.dc, 4, 4, 8, 8, image, 0, 0, SRCINVERT);
      BitBlt(screen.dc, 4, 4, 8, 8, mask, 0, 0, SRCAND);
      BitBlt(screen.dc, 4, 4, 8, 8, image, 0, 0, SRCINVERT);
    }
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The ink covers 2 to 5 in the picture and is drawn at offset 4, so it lands on 6 to 9.
        const bool inked = x >= 6 && x < 10 && y >= 6 && y < 10;
        EXPECT_EQ(GetPixel(screen.dc, x, y), inked ? ink : behind)
            << "idiom " << idiom << " at " << x << "," << y;
      }
  }
  SelectObject(mask, oldMask);
  SelectObject(image, oldImage);
  DeleteDC(mask);
  DeleteDC(image);
  DeleteObject(maskBitmap);
  DeleteObject(picture);
}

TEST(GdiBlit, StretchBltScalesAndMirrors) {
  MemoryDc source(2, 1, 32);
  source.Fill(RECT{0, 0, 1, 1}, RGB(255, 0, 0));
  source.Fill(RECT{1, 0, 2, 1}, RGB(0, 0, 255));
  MemoryDc dest(8, 2, 32);
  // The call returns the previous mode, which for a new DC is BLACKONWHITE. COLORONCOLOR does not
  // mix neighbouring pixels, so exact colours can be expected.
  EXPECT_EQ(SetStretchBltMode(dest.dc, COLORONCOLOR), BLACKONWHITE);
  ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 4, 2, source.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(dest.dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 2, 0), RGB(0, 0, 255));
  // A negative width runs leftwards from x = 7 and covers 7 down to 4: red takes 7 and 6, blue 5
  // and 4.
  ASSERT_TRUE(StretchBlt(dest.dc, 7, 0, -4, 2, source.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(dest.dc, 7, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 4, 0), RGB(0, 0, 255));
}

TEST(GdiBlit, DrawingStaysInsideTheClipAndSaveDcRestoresIt) {
  Canvas canvas(40, 40);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 40, 40};
  const int saved = SaveDC(canvas.dc);
  EXPECT_EQ(IntersectClipRect(canvas.dc, 10, 10, 30, 30), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(canvas.dc, 15, 15, 25, 25), COMPLEXREGION);
  RECT box{};
  // The box is the bounding rectangle, so the hole in the middle does not change it; only the
  // COMPLEXREGION result reveals it.
  EXPECT_EQ(GetClipBox(canvas.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 30);
  FillRect(canvas.dc, &all, black);
  EXPECT_EQ(canvas.Ink(), 20 * 20 - 10 * 10);
  // The canvas itself is read here and is still white, whereas GetPixel refuses a point outside
  // the clip.
  EXPECT_EQ(canvas.At(20, 20), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(canvas.dc, 20, 20), CLR_INVALID) << "outside the clip";
  ASSERT_TRUE(RestoreDC(canvas.dc, saved));
  EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 40);

  HRGN region = CreateRectRgn(0, 0, 5, 5);
  EXPECT_EQ(SelectClipRgn(canvas.dc, region), SIMPLEREGION);
  DeleteObject(region);  // the DC keeps its own copy
  // Without the clip this would wipe out the ring of 300 pixels before the black fill.
  PatBlt(canvas.dc, 0, 0, 40, 40, WHITENESS);
  PatBlt(canvas.dc, 0, 0, 40, 40, BLACKNESS);
  EXPECT_EQ(canvas.Ink(RECT{0, 0, 5, 5}), 25);
  EXPECT_EQ(canvas.Ink(), 25 + 300) << "the ring drawn before is untouched";
  SelectClipRgn(canvas.dc, nullptr);
  // Restoring to the saved level above also removed that level from the stack.
  EXPECT_FALSE(RestoreDC(canvas.dc, 1)) << "nothing saved any more";
}

TEST(GdiBlit, ASurfaceDcDrawsAtItsOriginAndOnlyInsideItsClip) {
  auto surface = std::make_shared<winplat::gdi::Surface>(50, 50);
  // The clip is given in surface coordinates, but GetClipBox answers relative to the origin: 35 -
  // 20 = 15 and 30 - 10 = 20.
  HDC child = winplat::gdi::CreateSurfaceDC(surface, POINT{20, 10}, RECT{20, 10, 35, 30},
                                            reinterpret_cast<HWND>(0x1234));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(winplat::gdi::WindowOfDC(child), reinterpret_cast<HWND>(0x1234));
  RECT box{};
  EXPECT_EQ(GetClipBox(child, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 15);
  EXPECT_EQ(box.bottom, 20);
  // The rectangle reaches past the clip on all four sides, so the clip alone limits the ink to 15
  // by 20 pixels.
  PatBlt(child, -5, -5, 100, 100, BLACKNESS);
  int ink = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool inside = x >= 20 && x < 35 && y >= 10 && y < 30;
      ink += surface->Row(y)[x] == 0;
      if (!inside) {
        EXPECT_EQ(surface->Row(y)[x], 0xFFFFFFu);
      }
    }
  EXPECT_EQ(ink, 15 * 20);
  SetPixel(child, 0, 0, RGB(255, 0, 0));
  // The DC's (0, 0) is column 20 of row 10. The surface keeps red in the high byte, while a
  // COLORREF keeps it in the low one.
  EXPECT_EQ(surface->Row(10)[20], 0xFF0000u);
  EXPECT_TRUE(winplat::gdi::ReleaseSurfaceDC(child));
  // The first release ends the handle, so a second one fails and drawing calls no longer reach the
  // surface.
  EXPECT_FALSE(winplat::gdi::ReleaseSurfaceDC(child));
  EXPECT_EQ(GetPixel(child, 0, 0), CLR_INVALID);
}

}  // namespace
