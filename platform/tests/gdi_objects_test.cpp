// GDI objects: destroyed handles, stock objects, shapes with pens and brushes, icons, and
// drawing from several threads.
#include "gdi_pixels.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using gdi_test::Canvas;

TEST(GdiObjects, DestroyedHandlesFailWithInvalidHandleAndStockObjectsStay) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(bitmap), static_cast<HGDIOBJ>(brush),
                         static_cast<HGDIOBJ>(font), static_cast<HGDIOBJ>(pen)}) {
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(DeleteObject(object));
    SetLastError(0);
    EXPECT_FALSE(DeleteObject(object));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SelectObject(dc, object), nullptr);
    EXPECT_EQ(GetObjectW(object, 0, nullptr), 0);
  }
  RECT r{0, 0, 2, 2};
  EXPECT_EQ(FillRect(dc, &r, brush), 0);
  EXPECT_TRUE(DeleteDC(dc));
  SetLastError(0);
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
  EXPECT_FALSE(TextOutW(dc, 0, 0, u"x", 1));
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
  SIZE size{};
  EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", 1, &size));

  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_EQ(GetObjectType(white), static_cast<DWORD>(OBJ_BRUSH));
  LOGFONTW log{};
  EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof log, &log), static_cast<int>(sizeof log));
  EXPECT_EQ(std::u16string(log.lfFaceName), u"MS Shell Dlg");
  EXPECT_EQ(winplat::gdi::DefaultGuiFont(), GetStockObject(DEFAULT_GUI_FONT));
}

TEST(GdiObjects, ABitmapSelectsIntoOneDcAtATime) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(3, 3, 1, 32, nullptr);
  HGDIOBJ original = SelectObject(a, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(SelectObject(a, original), bitmap);
  EXPECT_NE(SelectObject(b, bitmap), nullptr);
  DeleteDC(a);
  DeleteDC(b);
  DeleteObject(bitmap);
}

TEST(GdiShapes, RectangleEllipseAndLinesUseThePenAndTheBrush) {
  Canvas canvas(40, 40);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(canvas.dc, red);
  SelectObject(canvas.dc, blue);
  Rectangle(canvas.dc, 2, 2, 12, 12);
  EXPECT_EQ(canvas.At(2, 2), 0xFF0000u);
  EXPECT_EQ(canvas.At(11, 11), 0xFF0000u);
  EXPECT_EQ(canvas.At(6, 6), 0x0000FFu);
  EXPECT_EQ(canvas.At(12, 12), 0xFFFFFFu) << "right and bottom are excluded";

  Ellipse(canvas.dc, 20, 20, 40, 40);
  EXPECT_EQ(canvas.At(30, 30), 0x0000FFu);
  EXPECT_EQ(canvas.At(20, 20), 0xFFFFFFu) << "the corner is outside";
  EXPECT_EQ(canvas.At(30, 20), 0xFF0000u);

  MoveToEx(canvas.dc, 0, 15, nullptr);
  LineTo(canvas.dc, 10, 15);
  EXPECT_EQ(canvas.At(0, 15), 0xFF0000u);
  EXPECT_EQ(canvas.At(9, 15), 0xFF0000u);
  EXPECT_EQ(canvas.At(10, 15), 0xFFFFFFu) << "the last point is not drawn";

  SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
  SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
  Rectangle(canvas.dc, 14, 2, 19, 7);
  EXPECT_EQ(canvas.At(16, 4), 0xFFFFFFu) << "a null brush leaves the inside";
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  RECT area{0, 32, 16, 40};
  SetBkMode(canvas.dc, TRANSPARENT);
  FillRect(canvas.dc, &area, hatch);
  EXPECT_EQ(canvas.Ink(area), 16 + 2 * 8 - 2);
  DeleteObject(hatch);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(GdiIcons, AlphaIconsBlendAndMaskIconsKeepTheScreenWhereTheMaskIsSet) {
  // 2 x 2 colour icon with alpha: opaque red, transparent, half green, opaque blue.
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const uint32_t pixels[4] = {0xFFFF0000, 0x00000000, 0x8000FF00, 0xFF0000FF};
  std::memcpy(bits, pixels, sizeof pixels);
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
  ICONINFO ii{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&ii);
  ASSERT_NE(icon, nullptr);
  DeleteObject(color);  // the icon has its own copies
  DeleteObject(mask);

  Canvas canvas(8, 8);
  ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), 0xFF0000u);
  EXPECT_EQ(canvas.At(3, 1), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(3, 3), 0x0000FFu);
  const uint32_t half = canvas.At(0, 3);
  EXPECT_GT((half >> 8) & 0xFF, 0xF0u);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x7F, 2);

  ICONINFO back{};
  ASSERT_TRUE(GetIconInfo(icon, &back));
  BITMAP bm{};
  GetObjectW(back.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 2);
  DeleteObject(back.hbmColor);
  DeleteObject(back.hbmMask);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));

  // A monochrome icon: AND mask over XOR image, twice the height.
  const BYTE monoBits[4 * 2] = {0x80, 0, 0x00, 0,   // AND: first pixel keeps the screen
                                0x00, 0, 0x40, 0};  // XOR: second pixel of row 1 white
  HBITMAP monoMask = CreateBitmap(2, 4, 1, 1, monoBits);
  ICONINFO mono{TRUE, 0, 0, monoMask, nullptr};
  HICON monoIcon = CreateIconIndirect(&mono);
  ASSERT_NE(monoIcon, nullptr);
  Canvas screen(4, 4);
  HBRUSH grey = CreateSolidBrush(RGB(100, 100, 100));
  RECT all{0, 0, 4, 4};
  FillRect(screen.dc, &all, grey);
  DrawIconEx(screen.dc, 0, 0, monoIcon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(screen.At(0, 0), 0x646464u);
  EXPECT_EQ(screen.At(1, 0), 0x000000u);
  EXPECT_EQ(screen.At(1, 1), 0xFFFFFFu);
  DestroyIcon(monoIcon);
  DeleteObject(monoMask);
  DeleteObject(grey);
}

TEST(GdiThreads, ThreadsDrawTextAndBlitIntoTheirOwnDcsAndOneSurface) {
  auto surface = std::make_shared<winplat::gdi::Surface>(200, 100);
  HFONT shared = CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      HDC window = winplat::gdi::CreateSurfaceDC(surface, POINT{t * 50, 0}, RECT{t * 50, 0, t * 50 + 50, 100}, nullptr);
      HDC memory = CreateCompatibleDC(window);
      HBITMAP bitmap = CreateCompatibleBitmap(window, 50, 20);
      HGDIOBJ old = SelectObject(memory, bitmap);
      for (int i = 0; i < 20; ++i) {
        HFONT own = CreateFontW(-10 - i % 3, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
        SelectObject(memory, i % 2 ? shared : own);
        PatBlt(memory, 0, 0, 50, 20, WHITENESS);
        TextOutW(memory, 0, 0, u"Job 42", 6);
        BitBlt(window, 0, (i % 5) * 20, 50, 20, memory, 0, 0, SRCCOPY);
        SelectObject(memory, GetStockObject(SYSTEM_FONT));
        DeleteObject(own);
      }
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
      winplat::gdi::ReleaseSurfaceDC(window);
    });
  for (auto& th : threads) th.join();
  DeleteObject(shared);
  int ink = 0;
  for (uint32_t p : surface->pixels) ink += p != 0xFFFFFF;
  EXPECT_GT(ink, 4 * 50);
}

}  // namespace
