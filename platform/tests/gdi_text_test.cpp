// Fonts and text: face mapping, metrics, extents, where the ink lands, DrawTextW's flags.
#include "gdi_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using gdi_test::Canvas;
using gdi_test::MakeFont;

std::u16string Face(HDC dc) {
  char16_t name[64] = {};
  GetTextFaceW(dc, 64, name);
  return name;
}

TEST(GdiFonts, WindowsFaceNamesMapToTheFacesOfTheSystem) {
  struct Case {
    const char16_t* face;
    BYTE charSet;
    const char16_t* family;
  } cases[] = {
      {u"MS Shell Dlg", DEFAULT_CHARSET, u"Liberation Sans"},
      {u"Tahoma", ANSI_CHARSET, u"Liberation Sans"},
      {u"Arial", ANSI_CHARSET, u"Liberation Sans"},
      {u"Microsoft Sans Serif", DEFAULT_CHARSET, u"Liberation Sans"},
      {u"Times New Roman", ANSI_CHARSET, u"Liberation Serif"},
      {u"Courier New", ANSI_CHARSET, u"Liberation Mono"},
      {u"Microsoft YaHei", GB2312_CHARSET, u"Droid Sans Fallback"},
  };
  Canvas canvas(8, 8);
  for (const Case& c : cases) {
    HFONT font = MakeFont(c.face, -12, FW_NORMAL, c.charSet);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    EXPECT_EQ(Face(canvas.dc), c.family) << std::string(c.face, c.face + 3);
    SelectObject(canvas.dc, old);
    EXPECT_TRUE(DeleteObject(font));
  }
}

TEST(GdiFonts, NegativeHeightIsTheCharacterAndPositiveTheCellHeight) {
  Canvas canvas(8, 8);
  TEXTMETRICW tm{};
  HFONT character = MakeFont(u"Arial", -20);
  SelectObject(canvas.dc, character);
  ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GT(tm.tmAveCharWidth, 5);
  EXPECT_LT(tm.tmAveCharWidth, 15);

  HFONT cell = MakeFont(u"Arial", 20, FW_BOLD);
  SelectObject(canvas.dc, cell);
  ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(character);
  DeleteObject(cell);
}

// Dialogs laid out for Windows' dialog font at 8 point (-11 pixels at 96 dpi) need its base
// units, 6 x 13, and its narrower letters; Arial keeps the stand-in's own widths.
TEST(GdiFonts, DialogFacesMeasureAsWindowsDialogFont) {
  Canvas canvas(8, 8);
  const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  auto measure = [&](const char16_t* face, std::u16string_view text, TEXTMETRICW* tm) {
    HFONT font = MakeFont(face, -11);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    SIZE size{};
    GetTextExtentPoint32W(canvas.dc, text.data(), static_cast<int>(text.size()), &size);
    if (tm) GetTextMetricsW(canvas.dc, tm);
    SelectObject(canvas.dc, old);
    DeleteObject(font);
    return static_cast<int>(size.cx);
  };
  for (const char16_t* face :
       {u"MS Shell Dlg", u"MS Shell Dlg 2", u"Tahoma", u"Microsoft Sans Serif"}) {
    SCOPED_TRACE(std::string(face, face + 6));
    TEXTMETRICW tm{};
    const int letters = measure(face, kLetters, &tm);
    EXPECT_EQ((letters / 26 + 1) / 2, 6);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmInternalLeading, 2);
    // A label laid out for Windows: "Copies(&C)" in 31 dialog units.
    EXPECT_LE(measure(face, u"Copies(C)", nullptr), 31 * 6 / 4);
    EXPECT_LT(measure(face, u"YMCKO-Thick", nullptr) * 10,
              measure(u"Arial", u"YMCKO-Thick", nullptr) * 9);
  }
  TEXTMETRICW arial{};
  EXPECT_GT(measure(u"Arial", kLetters, &arial), 330);
  EXPECT_EQ(arial.tmHeight, 12);
}

TEST(GdiText, InkLiesInsideTheMeasuredCellAndAgreesWithCalcRect) {
  Canvas canvas(300, 60);
  HFONT font = MakeFont(u"MS Shell Dlg", -16);
  SelectObject(canvas.dc, font);
  const std::u16string text = u"Hello, World";
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, text.c_str(), static_cast<int>(text.size()), &size));
  TEXTMETRICW tm{};
  GetTextMetricsW(canvas.dc, &tm);
  EXPECT_EQ(size.cy, tm.tmHeight);
  EXPECT_GT(size.cx, 60);
  EXPECT_LT(size.cx, 140);

  RECT calc{10, 10, 10, 10};
  EXPECT_EQ(DrawTextW(canvas.dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX),
            tm.tmHeight);
  EXPECT_EQ(calc.right - calc.left, size.cx);
  EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
  EXPECT_EQ(canvas.Ink(), 0) << "DT_CALCRECT draws nothing";

  SetBkMode(canvas.dc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(canvas.dc, 10, 10, text.c_str(), static_cast<int>(text.size())));
  const RECT box = canvas.Box();
  EXPECT_GE(box.left, 10);
  EXPECT_GE(box.top, 10);
  EXPECT_LE(box.right, 10 + size.cx + 1);
  EXPECT_LE(box.bottom, 10 + tm.tmHeight);
  EXPECT_GT(box.right - box.left, size.cx * 8 / 10);
  EXPECT_GT(box.bottom - box.top, tm.tmAscent / 2);
  // Glyphs, not boxes: the ink is a small part of the cell.
  const int ink = canvas.Ink();
  EXPECT_GT(ink, 100);
  EXPECT_LT(ink, size.cx * tm.tmHeight / 2);
  // Black text on white: the darkest pixel is (near) black.
  uint32_t darkest = 0xFFFFFF;
  for (uint32_t p : canvas.surface->pixels) darkest = std::min(darkest, p & 0xFF);
  EXPECT_LT(darkest, 0x40u);
  DeleteObject(font);
}

TEST(GdiText, AFreshDcDrawsBlackOnAnOpaqueWhiteBackground) {
  Canvas canvas(100, 40);
  EXPECT_EQ(GetBkColor(canvas.dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
  RECT all{0, 0, 100, 40};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(canvas.dc, &all, blue);
  SetBkColor(canvas.dc, RGB(255, 255, 0));
  SetTextColor(canvas.dc, RGB(255, 0, 0));
  // A bar of the E lies on whole pixels: somewhere the text colour is unblended.
  TextOutW(canvas.dc, 5, 5, u"AbE", 3);
  SIZE size{};
  GetTextExtentPoint32W(canvas.dc, u"AbE", 3, &size);
  EXPECT_EQ(canvas.At(5, 5), 0xFFFF00u) << "the cell is filled with the background colour";
  EXPECT_EQ(canvas.At(5 + size.cx + 1, 5), 0x0000FFu) << "nothing beyond the cell";
  bool red = false;
  for (uint32_t p : canvas.surface->pixels) red |= p == 0xFF0000;
  EXPECT_TRUE(red);

  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutW(canvas.dc, 50, 5, u"Ab", 2);
  EXPECT_EQ(canvas.At(50, 5), 0x0000FFu);
  DeleteObject(blue);
}

TEST(GdiText, ExtTextOutFillsAndClipsToItsRectangle) {
  Canvas canvas(120, 40);
  SetBkColor(canvas.dc, RGB(0, 255, 0));
  RECT r{10, 10, 30, 30};
  HFONT font = MakeFont(u"Arial", -24);
  SelectObject(canvas.dc, font);
  ASSERT_TRUE(ExtTextOutW(canvas.dc, 12, 8, ETO_OPAQUE | ETO_CLIPPED, &r, u"WWWW", 4, nullptr));
  EXPECT_EQ(canvas.Ink(RECT{0, 0, 120, 10}), 0);
  EXPECT_EQ(canvas.Ink(RECT{30, 0, 120, 40}), 0);
  EXPECT_EQ(canvas.At(10, 29), 0x00FF00u);
  EXPECT_GT(canvas.Ink(r, 0x00FF00), 20) << "glyphs inside the rectangle";
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiText, DrawTextAlignsBreaksWordsAndShortensWithAnEllipsis) {
  HFONT font = MakeFont(u"MS Shell Dlg", -13);
  TEXTMETRICW tm{};
  {
    Canvas canvas(200, 60);
    SelectObject(canvas.dc, font);
    GetTextMetricsW(canvas.dc, &tm);
    RECT r{0, 0, 200, 60};
    DrawTextW(canvas.dc, u"Centre", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const RECT box = canvas.Box();
    EXPECT_NEAR((box.left + box.right) / 2, 100, 3);
    EXPECT_NEAR((box.top + box.bottom) / 2, 30, tm.tmHeight / 2);
  }
  {
    Canvas canvas(200, 30);
    SelectObject(canvas.dc, font);
    RECT r{0, 0, 190, 30};
    DrawTextW(canvas.dc, u"Right", -1, &r, DT_RIGHT | DT_SINGLELINE);
    EXPECT_GE(canvas.Box().right, 185);
    EXPECT_LE(canvas.Box().right, 190);
  }
  {
    Canvas canvas(50, 100);
    SelectObject(canvas.dc, font);
    const char16_t* text = u"one two three four five six";
    RECT calc{0, 0, 50, 0};
    const int height = DrawTextW(canvas.dc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(height, 3 * tm.tmHeight);
    EXPECT_EQ(height % tm.tmHeight, 0);
    EXPECT_LE(calc.right, 50);
    RECT r{0, 0, 50, 100};
    EXPECT_EQ(DrawTextW(canvas.dc, text, -1, &r, DT_WORDBREAK), height);
    EXPECT_EQ(canvas.Ink(RECT{0, height, 50, 100}), 0);
    EXPECT_GT(canvas.Ink(RECT{0, height - tm.tmHeight, 50, height}), 0) << "the last line";
  }
  {
    Canvas canvas(120, 30);
    SelectObject(canvas.dc, font);
    RECT r{0, 0, 60, 30};
    DrawTextW(canvas.dc, u"A very long caption indeed", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(canvas.Ink(RECT{60, 0, 120, 30}), 0);
    EXPECT_GT(canvas.Ink(RECT{45, 0, 60, 30}), 0) << "the dots at the end";
  }
  DeleteObject(font);
}

TEST(GdiText, APrefixUnderlinesItsCharacterAndTakesNoRoom) {
  Canvas canvas(100, 30);
  HFONT font = MakeFont(u"Arial", -16);
  SelectObject(canvas.dc, font);
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  DrawTextW(canvas.dc, u"&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(canvas.dc, u"File", -1, &b, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(a.right, b.right);
  RECT r{0, 0, 100, 30};
  DrawTextW(canvas.dc, u"&File", -1, &r, DT_SINGLELINE);
  TEXTMETRICW tm{};
  GetTextMetricsW(canvas.dc, &tm);
  SIZE f{};
  GetTextExtentPoint32W(canvas.dc, u"F", 1, &f);
  // Below the baseline: the underline under "F" only ("File" has no descenders).
  const LONG top = tm.tmAscent + 1, bottom = tm.tmHeight;
  EXPECT_GT(canvas.Ink(RECT{0, top, f.cx, bottom}), 0);
  EXPECT_EQ(canvas.Ink(RECT{f.cx + 2, top, 100, bottom}), 0);
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiText, BoldDrawsHeavierAndChineseTextDrawsItsGlyphs) {
  Canvas normal(200, 40), bold(200, 40);
  HFONT n = MakeFont(u"Arial", 18, FW_NORMAL), b = MakeFont(u"Arial", 18, FW_BOLD);
  SelectObject(normal.dc, n);
  SelectObject(bold.dc, b);
  TextOutW(normal.dc, 0, 0, u"Status", 6);
  TextOutW(bold.dc, 0, 0, u"Status", 6);
  EXPECT_GT(bold.Ink(), normal.Ink() * 11 / 10);

  // Two different characters of a CJK face give different ink; a missing glyph gives boxes.
  HFONT yahei = MakeFont(u"Microsoft YaHei", -24, FW_NORMAL, GB2312_CHARSET);
  Canvas one(40, 40), two(40, 40);
  SelectObject(one.dc, yahei);
  SelectObject(two.dc, yahei);
  TextOutW(one.dc, 4, 4, u"\u5957", 1);
  TextOutW(two.dc, 4, 4, u"\u63a5", 1);
  EXPECT_GT(one.Ink(), 40);
  EXPECT_NE(one.surface->pixels, two.surface->pixels);
  SIZE size{};
  GetTextExtentPoint32W(one.dc, u"\u5957\u63a5\u5b57", 3, &size);
  EXPECT_NEAR(size.cx, 72, 6) << "full-width characters are as wide as the em";
  for (HFONT f : {n, b, yahei}) DeleteObject(f);
}

TEST(GdiText, SampleOfTheMappedFacesIsSavedAsAPicture) {
  Canvas canvas(420, 260);
  struct Line {
    const char16_t* face;
    int height;
    int weight;
    BYTE charSet;
    const char16_t* text;
  } lines[] = {
      {u"MS Shell Dlg", -11, FW_NORMAL, DEFAULT_CHARSET, u"MS Shell Dlg: OK Cancel \u2265 180\u00b0 \uff1a"},
      {u"Tahoma", -13, FW_NORMAL, ANSI_CHARSET, u"Tahoma: The quick brown fox"},
      {u"Arial", 18, FW_BOLD, ANSI_CHARSET, u"Arial bold 18: Ribbon 87%"},
      {u"Microsoft Sans Serif", 15, FW_NORMAL, ANSI_CHARSET, u"Sans Serif 15: \u2103 \u03a9 \u00b1 \u3002"},
      {u"Times New Roman", -16, FW_NORMAL, ANSI_CHARSET, u"Times New Roman: Card printer"},
      {u"Courier New", -14, FW_NORMAL, ANSI_CHARSET, u"Courier New: 0123456789"},
      {u"Microsoft YaHei", -16, FW_NORMAL, GB2312_CHARSET, u"YaHei: Windows \u5957\u63a5\u5b57\u521d\u59cb\u5316\u5931\u8d25\u3002"},
  };
  int y = 6;
  for (const Line& l : lines) {
    HFONT font = MakeFont(l.face, l.height, l.weight, l.charSet);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc, &tm);
    TextOutW(canvas.dc, 6, y, l.text, static_cast<int>(std::u16string(l.text).size()));
    y += tm.tmHeight + 6;
    SelectObject(canvas.dc, old);
    DeleteObject(font);
  }
  HFONT font = MakeFont(u"Arial", -14, FW_NORMAL, ANSI_CHARSET, true);
  SelectObject(canvas.dc, font);
  RECT r{6, y, 200, y + 20};
  DrawTextW(canvas.dc, u"&Underlined prefix", -1, &r, DT_SINGLELINE);
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  canvas.Save("fonts.png");
  EXPECT_GT(canvas.Ink(), 2000);
}

}  // namespace
