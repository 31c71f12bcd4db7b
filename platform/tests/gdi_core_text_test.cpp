// The printer core draws a document's text with the font engine: glyph-shaped ink in each
// character's cell, one colour deep.
#include "core_objects.h"
#include "gdi/engine_brush.h"
#include "raster.h"

#include <gtest/gtest.h>

namespace {

using namespace printer_core;

PFN_DrvTextOut CoreTextOut() {
  ULONG count = 0;
  const DRVFN* functions = CoreDrawingFunctions(&count);
  for (ULONG i = 0; i < count; ++i)
    if (functions[i].iFunc == INDEX_DrvTextOut) return reinterpret_cast<PFN_DrvTextOut>(functions[i].pfn);
  return nullptr;
}

struct Band {
  Band(LONG w, LONG h) : bits(static_cast<size_t>(((w * 3 + 3) / 4) * 4) * static_cast<size_t>(h), 0xFF) {
    surface = {.sizlBitmap = {w, h},
               .cjBits = static_cast<ULONG>(bits.size()),
               .pvBits = bits.data(),
               .pvScan0 = bits.data(),
               .lDelta = ((w * 3 + 3) / 4) * 4,
               .iBitmapFormat = BMF_24BPP};
  }
  ULONG At(LONG x, LONG y) const { return ReadColor(&surface, x, y); }
  int Ink(LONG left, LONG top, LONG right, LONG bottom) const {
    int n = 0;
    for (LONG y = top; y < bottom; ++y)
      for (LONG x = left; x < right; ++x) n += At(x, y) != 0xFFFFFF;
    return n;
  }
  std::vector<BYTE> bits;
  SURFOBJ surface;
};

TEST(CoreText, CharactersAreDrawnAsTheirGlyphsInTheirCells) {
  const SIZEL cell = {40, 64};
  Band band(3 * 48, 64);
  CoreString text;
  text.glyph = cell;
  text.glyphs = {{.hg = u'O', .ptl = {0, 0}}, {.hg = u'I', .ptl = {48, 0}}, {.hg = u'L', .ptl = {96, 0}}};
  text.object.cGlyphs = 3;
  text.object.pgp = text.glyphs.data();
  LOGFONTW log{};
  log.lfHeight = cell.cy;
  log.lfWeight = FW_BOLD;
  std::copy_n(u"Arial", 6, log.lfFaceName);
  text.face = winplat::gdi::ResolveFont(log);
  winplat::EngineBrush black(0);
  CLIPOBJ clip = {.rclBounds = {0, 0, 3 * 48, 64}, .iDComplexity = DC_RECT};
  FONTOBJ font = {};
  ASSERT_TRUE(CoreTextOut()(&band.surface, &text.object, &font, &clip, nullptr, nullptr,
                            black.Object(), nullptr, nullptr, 0x0D0D));
  const int area = cell.cx * cell.cy;
  const int o = band.Ink(0, 0, 40, 64), i = band.Ink(48, 0, 88, 64), l = band.Ink(96, 0, 136, 64);
  for (int ink : {o, i, l}) {
    EXPECT_GT(ink, area / 20);
    EXPECT_LT(ink, area / 2) << "a glyph, not a filled box";
  }
  EXPECT_LT(i, o) << "an I is slimmer than an O";
  // The O has a hole: white at its centre, ink left and right of it on the same row.
  const LONG mid = 64 * 45 / 100;  // between the baseline and the cap height
  EXPECT_EQ(band.At(20, mid), 0xFFFFFFu);
  EXPECT_GT(band.Ink(0, mid, 20, mid + 1), 0);
  EXPECT_GT(band.Ink(21, mid, 40, mid + 1), 0);
  // The L's foot runs right along the baseline, its stem stays left.
  const LONG base = winplat::gdi::MetricsOf(*text.face).ascent - 2;
  EXPECT_GT(band.Ink(116, base, 136, base + 1), 0);
  EXPECT_EQ(band.Ink(116, 10, 136, 30), 0);
  // One colour deep: the planes take no greys.
  for (LONG y = 0; y < 64; ++y)
    for (LONG x = 0; x < 3 * 48; ++x) {
      const ULONG c = band.At(x, y);
      ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
    }
}

}  // namespace
