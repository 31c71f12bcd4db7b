// Hooks called one by one on a device's band: what reaches the core, and what is marked.
#include <array>

#include "gdi/engine_brush.h"
#include "plugin_fixture.h"

namespace {

using printer_core::CoreDevice;

// Calls the driver's hooks directly through the device's function table and checks both sides of
// each: what was passed on to the core, and what was written to the object map and the band.
// HookTest::Open starts a document, a page and banding, because the hooks need a live band, and
// can replace core functions with Record, which counts calls in `reached`. MapAt and ColorAt then
// read single pixels back, and Paint prepares pixels behind the hooks' back. The counters and
// coreBitBltResult are globals, so Open resets them each time.
constexpr LONG kPageWidth = 1324;
// In a ROP4 the two bytes are the operations for the mask's set and clear bits. Both are equal
// here, so no mask is needed and each value acts as the plain ternary operation.
constexpr ROP4 kBlackness = 0x0000;
constexpr ROP4 kSourceAnd = 0x8888;
constexpr ROP4 kSourceCopy = 0xCCCC;
constexpr ROP4 kSourceInvert = 0x6666;

// Calls that reached the core's replaced functions, by DDI index.
std::array<int, 80> reached;
// What the recorded DrvBitBlt answers. A test changes it after Open, which sets it back to TRUE.
BOOL coreBitBltResult = TRUE;

// A plain function pointer can carry no state, so the DDI index is a template argument and each
// instantiation counts in its own slot. The index also serves as the result, which lets a test see
// that the hook returned the core's answer unchanged. An integer cannot be static_cast to a
// HANDLE, so handles get a fixed dummy value instead.
template <ULONG Index, class R, class... Args>
R Record(Args...) {
  ++reached[Index];
  if constexpr (Index == INDEX_DrvBitBlt) return coreBitBltResult;
  if constexpr (std::is_same_v<R, HANDLE>)
    return reinterpret_cast<HANDLE>(0x1234);
  else
    return static_cast<R>(Index);
}

// The cast drops the signature, so the compiler cannot check it: the argument types given to
// Record must match those of the DDI function it replaces.
template <class Fn>
PFN AsPfn(Fn function) {
  return reinterpret_cast<PFN>(function);
}

// A card-sized page whose first band (16 rows) is the surface; the map is the card's.
class HookTest : public PluginTest {
 protected:
  // Holds fatal assertions, so callers wrap it in ASSERT_NO_FATAL_FAILURE; otherwise a failed
  // start would let the test run on without a band. `side` runs after the settings below and can
  // override them.
  void Open(std::function<void(SideSettings&)> side = nullptr, int bitsPerPixel = 24,
            std::vector<DRVFN> replaced = {}) {
    reached.fill(0);
    coreBitBltResult = TRUE;
    printer_core::JobOptions options = PortraitJob([side](DEVMODEW&, PrivateDevmode& dm) {
      SideSettings& front = dm.FrontSide;
      front.Monochrome = 0;
      front.BlackSettingsOn = 1;
      // These flags show up in the map bytes: a figure is marked 0xB4 with its flag at 1, and a
      // colour image 0xF8 with its flag at 0. An unmarked pixel is 0xF0.
      front.BlackObjectText = front.BlackObjectFigure = 1;
      front.BlackObjectColorImage = front.BlackObjectMonoImage = 0;
      front.BlackLevelR = front.BlackLevelG = front.BlackLevelB = 64;
      if (side) side(front);
    });
    options.bitsPerPixel = bitsPerPixel;
    options.bandHeight = 16;
    options.replacedFunctions = std::move(replaced);
    // The surface is as large as the card, so there is no printable offset to add between surface
    // and map.
    device_ = std::make_unique<CoreDevice>(Core(), options, SIZEL{kPageWidth, 2112});
    ASSERT_TRUE(device_->Enabled());
    SURFOBJ* surface = device_->Surface();
    // The order is fixed by the DDI: document, then page, then banding. The name is cast because
    // the DDI function takes a non-const string.
    ASSERT_TRUE(device_->Call<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(
        surface, const_cast<LPWSTR>(TEXT("D")), 1));
    ASSERT_TRUE(device_->Call<PFN_DrvStartPage>(INDEX_DrvStartPage)(surface));
    POINTL band;
    ASSERT_TRUE(device_->Call<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(surface, &band));
  }

  SURFOBJ* Surface() { return device_->Surface(); }
  // The map's rows are one card width long. Band coordinates can be used as they are because the
  // open band is the first one, at the top of the page.
  BYTE MapAt(LONG x, LONG y) { return Pdev(*device_).ObjectMap.Data()[y * kPageWidth + x]; }
  // Puts the pixel together with its first byte lowest, giving 0xRRGGBB for the blue, green, red
  // order of a 24-bit surface. Paint splits colours the same way.
  ULONG ColorAt(LONG x, LONG y) {
    const BYTE* p = static_cast<BYTE*>(Surface()->pvScan0) + y * Surface()->lDelta + x * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  // Writes straight into the band's memory without calling a hook, so the pixels change but their
  // map bytes do not. Right and bottom edges are excluded.
  void Paint(const RECTL& rect, ULONG color) {
    for (LONG y = rect.top; y < rect.bottom; ++y)
      for (LONG x = rect.left; x < rect.right; ++x) {
        BYTE* p = static_cast<BYTE*>(Surface()->pvScan0) + y * Surface()->lDelta + x * 3;
        p[0] = static_cast<BYTE>(color);
        p[1] = static_cast<BYTE>(color >> 8);
        p[2] = static_cast<BYTE>(color >> 16);
      }
  }

  std::unique_ptr<CoreDevice> device_;
};

TEST_F(HookTest, PassedOnCallsReachTheCoreOnce) {
  ASSERT_NO_FATAL_FAILURE(
      Open(nullptr, 24,
           {{INDEX_DrvAlphaBlend, AsPfn(Record<INDEX_DrvAlphaBlend, BOOL, SURFOBJ*, SURFOBJ*,
                                               CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, BLENDOBJ*>)},
            {INDEX_DrvQueryFontData, AsPfn(Record<INDEX_DrvQueryFontData, LONG, DHPDEV, FONTOBJ*,
                                                  ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG>)},
            {INDEX_DrvIcmCreateColorTransform,
             AsPfn(Record<INDEX_DrvIcmCreateColorTransform, HANDLE, DHPDEV, LPLOGCOLORSPACEW, PVOID,
                          ULONG, PVOID, ULONG, PVOID, ULONG, DWORD>)},
            {INDEX_DrvIcmDeleteColorTransform,
             AsPfn(Record<INDEX_DrvIcmDeleteColorTransform, BOOL, DHPDEV, HANDLE>)},
            {INDEX_DrvQueryDeviceSupport,
             AsPfn(Record<INDEX_DrvQueryDeviceSupport, BOOL, SURFOBJ*, XLATEOBJ*, XFORMOBJ*, ULONG,
                          ULONG, PVOID, ULONG, PVOID>)},
            {INDEX_DrvGetGlyphMode, AsPfn(Record<INDEX_DrvGetGlyphMode, ULONG, DHPDEV, FONTOBJ*>)},
            {INDEX_DrvSendPage, AsPfn(Record<INDEX_DrvSendPage, BOOL, SURFOBJ*>)}}));
  // The hooks receive the DEVOBJ itself as their DHPDEV.
  const auto dhpdev = reinterpret_cast<DHPDEV>(&device_->Devobj());
  RECTL rect = {0, 0, 4, 4};
  BLENDOBJ blend = {};
  // Starts as trivial so that the later check can tell that the hook replaced the flags: the
  // comparison is exact, so XO_TRIVIAL must be gone and not merely joined by XO_DEVICE_ICM.
  XLATEOBJ xlate = {.flXlate = XO_TRIVIAL};
  EXPECT_EQ(device_->Call<PFN_DrvAlphaBlend>(INDEX_DrvAlphaBlend)(Surface(), Surface(), nullptr,
                                                                  nullptr, &rect, &rect, &blend),
            static_cast<BOOL>(INDEX_DrvAlphaBlend));
  EXPECT_EQ(device_->Call<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData)(dhpdev, nullptr, 0, 0,
                                                                        nullptr, nullptr, 0),
            INDEX_DrvQueryFontData);
  EXPECT_EQ(device_->Call<PFN_DrvIcmCreateColorTransform>(INDEX_DrvIcmCreateColorTransform)(
                dhpdev, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0),
            reinterpret_cast<HANDLE>(0x1234));
  EXPECT_TRUE(device_->Call<PFN_DrvIcmDeleteColorTransform>(INDEX_DrvIcmDeleteColorTransform)(
      dhpdev, nullptr));
  EXPECT_EQ(device_->Call<PFN_DrvQueryDeviceSupport>(INDEX_DrvQueryDeviceSupport)(
                Surface(), &xlate, nullptr, 0, 0, nullptr, 0, nullptr),
            static_cast<BOOL>(INDEX_DrvQueryDeviceSupport));
  EXPECT_EQ(xlate.flXlate, static_cast<FLONG>(XO_DEVICE_ICM));
  EXPECT_TRUE(device_->Call<PFN_DrvSendPage>(INDEX_DrvSendPage)(Surface()));
  // Glyphs are always asked for as bitmaps, without the core.
  EXPECT_EQ(device_->Call<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode)(dhpdev, nullptr),
            static_cast<ULONG>(FO_GLYPHBITS));

  for (ULONG index :
       {INDEX_DrvAlphaBlend, INDEX_DrvQueryFontData, INDEX_DrvIcmCreateColorTransform,
        INDEX_DrvIcmDeleteColorTransform, INDEX_DrvQueryDeviceSupport, INDEX_DrvSendPage})
    EXPECT_EQ(reached[index], 1) << index;
  // A recorder was installed for this call too, so zero proves that the hook answered by itself.
  EXPECT_EQ(reached[INDEX_DrvGetGlyphMode], 0);
}

// Under the black settings a fill needs a 24-bit surface; without them it is passed on.
TEST_F(HookTest, FillOnAnEightBitSurface) {
  const std::vector<DRVFN> recordFill = {
      {INDEX_DrvFillPath, AsPfn(Record<INDEX_DrvFillPath, BOOL, SURFOBJ*, PATHOBJ*, CLIPOBJ*,
                                       BRUSHOBJ*, POINTL*, MIX, FLONG>)}};
  for (SHORT blackSettings : {1, 0}) {
    ASSERT_NO_FATAL_FAILURE(Open(
        [blackSettings](SideSettings& s) { s.BlackSettingsOn = blackSettings; }, 24, recordFill));
    // A copy of the SURFOBJ is relabelled, which leaves the device's own surface at 24 bits. The
    // pixel memory is still that of the band.
    SURFOBJ eightBit = *Surface();
    eightBit.iBitmapFormat = BMF_8BPP;
    winplat::EngineBrush brush(0);
    CLIPOBJ clip = {.rclBounds = {0, 0, 8, 8}, .iDComplexity = DC_RECT};
    PATHOBJ path = {};
    const BOOL result = device_->Call<PFN_DrvFillPath>(INDEX_DrvFillPath)(
        &eightBit, &path, &clip, brush.Object(), nullptr, 0x0D0D, FP_ALTERNATEMODE);
    // With the black settings on, the hook itself returns FALSE and the core is not reached. With
    // them off, the recorder's index comes back, showing that the call went through.
    EXPECT_EQ(result, blackSettings ? FALSE : static_cast<BOOL>(INDEX_DrvFillPath));
    EXPECT_EQ(reached[INDEX_DrvFillPath], blackSettings ? 0 : 1);
  }
}

TEST_F(HookTest, FailedBrushlessBlitIsTriedOnceMore) {
  ASSERT_NO_FATAL_FAILURE(
      Open(nullptr, 24,
           {{INDEX_DrvBitBlt,
             AsPfn(Record<INDEX_DrvBitBlt, BOOL, SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*,
                          RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*, ROP4>)}}));
  RECTL target = {0, 0, 8, 8};
  auto blit = device_->Call<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
  // The first call and its one repeat both fail, so the count is 2, the hook reports FALSE and the
  // map stays at 0xF0.
  coreBitBltResult = FALSE;
  EXPECT_FALSE(blit(Surface(), nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr,
                    nullptr, nullptr, kBlackness));
  EXPECT_EQ(reached[INDEX_DrvBitBlt], 2);
  EXPECT_EQ(MapAt(0, 0), 0xF0);
  // Any non-zero answer counts as success: the hook does not try again, so the count goes from 2
  // to 3, and it turns the 2 into TRUE.
  coreBitBltResult = 2;
  EXPECT_EQ(blit(Surface(), nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, nullptr,
                 nullptr, kBlackness),
            TRUE);
  EXPECT_EQ(reached[INDEX_DrvBitBlt], 3);
}

// Brushless blits mark whatever the black settings say: blackness as a figure, a monochrome
// source ANDed in as a colour image where its black darkened a pixel that was not black.
TEST_F(HookTest, BrushlessBlitsMarkByTheirOperation) {
  ASSERT_NO_FATAL_FAILURE(Open([](SideSettings& s) { s.BlackSettingsOn = 0; }));
  auto blit = device_->Call<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
  // Right and bottom are exclusive: (3, 3) is the last pixel inside and (4, 3) the first one
  // outside. The figure flag is still 1 from Open, hence 0xB4 although the black settings are off.
  RECTL black = {0, 0, 4, 4};
  ASSERT_TRUE(blit(Surface(), nullptr, nullptr, nullptr, nullptr, &black, nullptr, nullptr, nullptr,
                   nullptr, kBlackness));
  EXPECT_EQ(MapAt(3, 3), 0xB4);
  EXPECT_EQ(MapAt(4, 3), 0xF0);

  // Source: 8 x 1 pixels, the first four black (0), the rest white (1).
  BYTE sourceBits[4] = {0x0F};
  // A row of 8 one-bit pixels takes one byte, padded to the 4 bytes of lDelta. The highest bit is
  // the leftmost pixel, so 0x0F reads as four zeros and then four ones.
  SURFOBJ source = {.sizlBitmap = {8, 1},
                    .pvBits = sourceBits,
                    .pvScan0 = sourceBits,
                    .lDelta = 4,
                    .iBitmapFormat = BMF_1BPP};
  ULONG table[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ xlate = {.flXlate = XO_TABLE, .cEntries = 2, .pulXlate = table};
  Paint({10, 0, 12, 1}, 0x000000);  // already black: not the source's doing
  // Source pixel n lands on x = 10 + n. Pixels 10 and 11 were black before and stay unmarked, 12
  // and 13 turn from white to black and are marked, and from 14 on the white source leaves the
  // paper as it was.
  RECTL target = {10, 0, 18, 1};
  POINTL origin = {0, 0};
  ASSERT_TRUE(blit(Surface(), &source, nullptr, nullptr, &xlate, &target, &origin, nullptr, nullptr,
                   nullptr, kSourceAnd));
  EXPECT_EQ(MapAt(10, 0), 0xF0);
  EXPECT_EQ(MapAt(12, 0), 0xF8);
  EXPECT_EQ(MapAt(13, 0), 0xF8);
  EXPECT_EQ(MapAt(14, 0), 0xF0);
  EXPECT_EQ(ColorAt(14, 0), 0xFFFFFFu);
}

TEST_F(HookTest, StretchBltRopMarksCopiesAndInversionsOnWhitePaper) {
  ASSERT_NO_FATAL_FAILURE(Open());
  std::vector<BYTE> bits(12 * 2, 0);  // 4 x 2 pixels, all black
  SURFOBJ source = {.sizlBitmap = {4, 2},
                    .pvBits = bits.data(),
                    .pvScan0 = bits.data(),
                    .lDelta = 12,
                    .iBitmapFormat = BMF_24BPP};
  RECTL from = {0, 0, 4, 2};
  auto stretch = device_->Call<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP);
  // Doubles the 4 x 2 source to 8 x 4, so (7, 3) is the last pixel of the result and shows that
  // the mark covers the stretched size, not the source's.
  RECTL copy = {0, 0, 8, 4};
  ASSERT_TRUE(stretch(Surface(), &source, nullptr, nullptr, nullptr, nullptr, nullptr, &copy, &from,
                      nullptr, 3, nullptr, kSourceCopy));
  EXPECT_EQ(MapAt(7, 3), 0xF8);

  // Inverting black source over white gives black; over a grey pixel it gives a light one.
  Paint({20, 0, 21, 1}, 0xC0C0C0);
  Paint({22, 0, 23, 1}, 0xFFFFFF);
  RECTL invert = {20, 0, 24, 2};
  // The source is all ones from here on, so the exclusive OR flips each target pixel: 0xFFFFFF
  // becomes 0, which is marked, and 0xC0C0C0 becomes 0x3F3F3F, which is not.
  std::fill(bits.begin(), bits.end(), 0xFF);
  ASSERT_TRUE(stretch(Surface(), &source, nullptr, nullptr, nullptr, nullptr, nullptr, &invert,
                      &from, nullptr, 3, nullptr, kSourceInvert));
  EXPECT_EQ(ColorAt(22, 0), 0u);
  EXPECT_EQ(MapAt(22, 0), 0xF8);
  EXPECT_EQ(MapAt(20, 0), 0xF0);
}

// A brush that needs a realization is passed on: the core draws its pattern, nothing is marked.
TEST_F(HookTest, PatternBrushesArePassedOn) {
  ASSERT_NO_FATAL_FAILURE(Open());
  std::vector<BYTE> patternBits(8 * 24, 0);  // a black 8 x 8 pattern
  SURFOBJ pattern = {.sizlBitmap = {8, 8},
                     .pvBits = patternBits.data(),
                     .pvScan0 = patternBits.data(),
                     .lDelta = 24,
                     .iBitmapFormat = BMF_24BPP};
  // The brush is given the driver's own DrvRealizeBrush and the pattern, unlike the solid brush
  // made from a colour in the fill test.
  winplat::EngineBrush brush(device_->Call<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush), Surface(),
                             &pattern);
  RECTL target = {0, 0, 8, 8};
  CLIPOBJ clip = {.rclBounds = target, .iDComplexity = DC_RECT};
  POINTL origin = {0, 0};
  ASSERT_TRUE(device_->Call<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(Surface(), nullptr, nullptr, &clip,
                                                            nullptr, &target, nullptr, nullptr,
                                                            brush.Object(), &origin, 0xF0F0));
  // The black pixel proves that the pattern was drawn, so the untouched map byte is not just the
  // result of a blit that did nothing. The black settings are on here, so they are not the reason
  // either.
  EXPECT_EQ(ColorAt(5, 5), 0u);
  EXPECT_EQ(MapAt(5, 5), 0xF0);
}

}  // namespace
