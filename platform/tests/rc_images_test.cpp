// Bitmaps and icons of the test script (pictures drawn by rc_pictures), loaded and drawn.
#include "rc/resource.h"

#include <windows.h>
#include <afxwin.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <cstring>

namespace {

// Members are initialised in declaration order, so the machine exists before the resource handle
// is asked for.
class RcImages : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
  HINSTANCE instance_ = AfxGetResourceHandle();
};

// A white 32-bit canvas selected into a memory DC.
struct Canvas {
  // Created by its initialiser, so the DC is ready when the constructor body selects the bitmap
  // into it.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  explicit Canvas(int size) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    // A negative height makes the DIB top-down, with row 0 as the top row.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Sets all four bytes of each pixel, 262144 bytes for a canvas of 256. The cast makes the
    // product a `size_t` instead of an `int`.
    if (bits) std::memset(bits, 0xFF, static_cast<size_t>(size) * size * 4);
    old = SelectObject(dc, bitmap);
  }
  // The first bitmap goes back in before the deletes, because GDI does not delete a bitmap
  // properly while it is selected into a DC.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

// The pixel of a bitmap at (x, y), through a memory DC.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  // The caller keeps the bitmap and must not have it selected into another DC, since GDI allows
  // one DC at a time. It is deselected again before returning, so that the caller can delete it.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF color = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return color;
}

// GetIconInfo hands out new copies of the colour and mask bitmaps, which the caller must delete;
// the icon itself stays with the caller. A failure gives 0 x 0, which fails the size checks of the
// tests.
SIZE IconSize(HICON icon) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return {0, 0};
  BITMAP bitmap = {};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return {bitmap.bmWidth, bitmap.bmHeight};
}

// LR_CREATEDIBSECTION is what keeps the 24 bits; without it LoadImageW may convert the bitmap to
// the display's format. GetObjectW returns the full size of DIBSECTION just for a DIB section, so
// the ASSERT also proves the kind of bitmap.
TEST_F(RcImages, BitmapAsDibSectionKeepsItsFormatAndRows) {
  auto bitmap = static_cast<HBITMAP>(
      LoadImageW(instance_, MAKEINTRESOURCEW(IDB_BARS), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(bitmap, nullptr);
  DIBSECTION section = {};
  ASSERT_EQ(GetObjectW(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
  EXPECT_EQ(section.dsBm.bmWidth, 16);
  EXPECT_EQ(section.dsBm.bmHeight, 8);
  EXPECT_EQ(section.dsBmih.biBitCount, 24);
  EXPECT_EQ(PixelOf(bitmap, 0, 0), RGB(0, 255, 0));  // the top row
  // rc_pictures writes the rows bottom first, with the green row last. Green at y 0 and red at y 7
  // therefore show that the rows were not turned upside down. The columns 3 and 12 lie on either
  // side of the colour change at x 8.
  EXPECT_EQ(PixelOf(bitmap, 3, 7), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(bitmap, 12, 4), RGB(0, 0, 255));
  DeleteObject(bitmap);
}

TEST_F(RcImages, PalettedBitmapThroughLoadBitmap) {
  HBITMAP bitmap = LoadBitmapW(instance_, MAKEINTRESOURCEW(IDB_GRAY));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info = {};
  ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 2);
  for (int x = 0; x < 4; ++x) {
    // Gives 0x00, 0x55, 0xAA and 0xFF, the four palette entries Gray8 writes, where each pixel's
    // index is its x.
    const BYTE level = static_cast<BYTE>(x * 0x55);
    EXPECT_EQ(PixelOf(bitmap, x, 1), RGB(level, level, level)) << x;
  }
  DeleteObject(bitmap);
  // Cleared first, so that an error left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  EXPECT_EQ(LoadBitmapW(instance_, MAKEINTRESOURCEW(999)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
}

// Each image in app.ico has its own colour, so the centre pixel tells which one was chosen: a
// request for 20 takes the green 16, and one for 48 takes the blue 32 and not the orange 256. A
// size of 0 with LR_DEFAULTSIZE means the system's icon size, expected to be 32.
TEST_F(RcImages, IconOfTheNearestSize) {
  const struct {
    int cx;
    UINT flags;
    int size;
    COLORREF centre;
  } cases[] = {
      {16, 0, 16, RGB(0, 255, 0)},    {20, 0, 20, RGB(0, 255, 0)},  // scaled up from 16
      {32, 0, 32, RGB(0, 0, 255)},    {48, 0, 48, RGB(0, 0, 255)},
      {0, LR_DEFAULTSIZE, 32, RGB(0, 0, 255)}, {256, 0, 256, RGB(255, 128, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cx);
    auto icon = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, c.cx, c.cx, c.flags));
    ASSERT_NE(icon, nullptr);
    const SIZE size = IconSize(icon);
    EXPECT_EQ(size.cx, c.size);
    EXPECT_EQ(size.cy, c.size);
    Canvas canvas(c.size);
    // Width and height 0 without DI_DEFAULTSIZE draw the icon at its own size, so a wrongly sized
    // icon is not stretched to fit the canvas.
    ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(canvas.dc, c.size / 2, c.size / 2), c.centre);
    DestroyIcon(icon);
  }
}

TEST_F(RcImages, AlphaIconOf256DrawnOverWhite) {
  auto icon = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 256, 256, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  Canvas canvas(256);
  ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 256, 256, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(canvas.dc, 128, 128), RGB(255, 128, 0));  // the opaque disc
  // Here dx and dy in Disc256 are both -251, so d2 is 126002, above 240 * 240 = 57600, and alpha
  // is 0.
  EXPECT_EQ(GetPixel(canvas.dc, 2, 2), RGB(255, 255, 255));     // transparent corner
  // Half transparent between radius 100 and 120: orange half over white.
  const COLORREF ring = GetPixel(canvas.dc, 128 + 110, 128);
  EXPECT_EQ(GetRValue(ring), 255);
  // At (238, 128) dx is 221 and dy is 1, so d2 is 48842, between 40000 and 57600, and alpha is
  // 128. Green becomes (128 * 128 + 255 * 127) / 255, about 191, and blue 127. The tolerance of 2
  // leaves room for rounding in the blend.
  EXPECT_NEAR(GetGValue(ring), 191, 2);
  EXPECT_NEAR(GetBValue(ring), 127, 2);
  DestroyIcon(icon);
}

TEST_F(RcImages, SharedIconsAreHandedOutOnce) {
  // LoadIconW returns a shared handle, which must not be destroyed. LoadImageW without LR_SHARED
  // makes a new icon each time, and the caller destroys it.
  HICON first = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APP));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APP)), first);
  EXPECT_EQ(IconSize(first).cx, 32);
  HANDLE own = LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  EXPECT_NE(own, first);
  DestroyIcon(static_cast<HICON>(own));
}

TEST_F(RcImages, GroupAndImagesAsResources) {
  const HRSRC group = FindResourceW(instance_, MAKEINTRESOURCEW(IDI_APP), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  // A header of 6 bytes and 14 bytes for each of the three images, 48 in all.
  ASSERT_EQ(SizeofResource(instance_, group), 6u + 3 * 14);
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(instance_, group)));
  const int id = LookupIconIdFromDirectoryEx(directory, TRUE, 256, 256, LR_DEFAULTCOLOR);
  ASSERT_NE(id, 0);
  // The PNG entry: 0 for 256, planes and depth filled in by the compiler.
  const BYTE* entry = directory + 6 + 2 * 14;
  EXPECT_EQ(entry[0], 0);
  // Fields of more than one byte are stored low byte first. Icon() passes 0 for the planes and
  // depth of this image, so the 1 and the 32 were not copied from the file.
  EXPECT_EQ(entry[4] | (entry[5] << 8), 1);
  EXPECT_EQ(entry[6] | (entry[7] << 8), 32);
  EXPECT_EQ(entry[12] | (entry[13] << 8), id);
  const HRSRC image = FindResourceW(instance_, MAKEINTRESOURCEW(id), RT_ICON);
  ASSERT_NE(image, nullptr);
  auto* png = static_cast<BYTE*>(LockResource(LoadResource(instance_, image)));
  // The PNG signature has the letters "PNG" from its second byte on, so the image is still stored
  // as a PNG and was not turned into a DIB.
  EXPECT_EQ(png[1], 'P');
  // Size 0 without LR_DEFAULTSIZE keeps the size of the image itself, hence the 256 expected
  // below.
  HICON icon = CreateIconFromResourceEx(png, SizeofResource(instance_, image), TRUE, 0x00030000, 0, 0, 0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(IconSize(icon).cx, 256);
  DestroyIcon(icon);
}

TEST_F(RcImages, SystemIcons) {
  const struct {
    LPCWSTR id;
    int x, y;
    COLORREF color;
  } cases[] = {
      {IDI_ERROR, 16, 4, RGB(0xD4, 0x20, 0x20)},     {IDI_ERROR, 16, 16, RGB(255, 255, 255)},
      {IDI_WARNING, 16, 26, RGB(0xF0, 0xC0, 0x20)},  {IDI_WARNING, 16, 12, RGB(0, 0, 0)},
      {IDI_INFORMATION, 16, 4, RGB(0x20, 0x60, 0xC8)}, {IDI_INFORMATION, 16, 20, RGB(255, 255, 255)},
      {IDI_QUESTION, 16, 4, RGB(0x20, 0x60, 0xC8)},  {IDI_APPLICATION, 16, 20, RGB(255, 255, 255)},
      {IDI_ERROR, 0, 0, RGB(255, 255, 255)},  // outside the disc
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(c.id));
    // A null instance asks for the system's own icons. They are shared, so the loop does not
    // destroy them.
    HICON icon = LoadIconW(nullptr, c.id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(IconSize(icon).cx, 32);
    Canvas canvas(32);
    ASSERT_TRUE(DrawIcon(canvas.dc, 0, 0, icon));
    EXPECT_EQ(GetPixel(canvas.dc, c.x, c.y), c.color);
  }
  EXPECT_EQ(LoadIconW(nullptr, IDI_HAND), LoadIconW(nullptr, IDI_ERROR));
}

}  // namespace
