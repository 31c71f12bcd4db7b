// Palettes and the engine's brushes.
#include "gdi/engine_brush.h"

#include <winddi.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

namespace {

TEST(Palette, IndexedEntriesReadBackAndDirectPalettesHaveNone) {
  winplat::testing::ScopedMachine machine;
  ULONG colors[] = {0x000000, 0x102030, 0xFFFFFF};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 3, colors, 0, 0, 0);
  ASSERT_NE(indexed, nullptr);
  PALETTEENTRY entries[4] = {};
  EXPECT_EQ(GetPaletteEntries(indexed, 0, 0, nullptr), 3u);
  EXPECT_EQ(GetPaletteEntries(indexed, 1, 4, entries), 2u);
  EXPECT_EQ(entries[0].peRed, 0x10);
  EXPECT_EQ(entries[0].peGreen, 0x20);
  EXPECT_EQ(entries[0].peBlue, 0x30);
  EXPECT_EQ(GetPaletteEntries(indexed, 3, 1, entries), 0u);

  HPALETTE direct = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(GetPaletteEntries(direct, 0, 16, entries), 0u);

  EXPECT_TRUE(EngDeletePalette(indexed));
  EXPECT_FALSE(EngDeletePalette(indexed));
  EXPECT_EQ(GetPaletteEntries(indexed, 0, 1, entries), 0u);
  EXPECT_TRUE(EngDeletePalette(direct));
  EXPECT_EQ(EngCreatePalette(0x80, 0, nullptr, 0, 0, 0), nullptr);
}

int realizations = 0;

BOOL RealizeFirstPatternByte(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ*,
                             ULONG) {
  ++realizations;
  auto* block = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(pbo, 4));
  if (block == nullptr) return FALSE;
  block[0] = *static_cast<BYTE*>(pattern->pvBits);
  return TRUE;
}

TEST(Brush, PatternBrushIsRealizedOnceAndCopiesKeepTheirRealization) {
  winplat::testing::ScopedMachine machine;
  BYTE bits[4] = {0x5A};
  SURFOBJ pattern{};
  pattern.pvBits = bits;
  winplat::EngineBrush brush(RealizeFirstPatternByte, nullptr, &pattern);
  EXPECT_EQ(brush.Object()->iSolidColor, 0xFFFFFFFFu);

  auto* first = static_cast<BYTE*>(BRUSHOBJ_pvGetRbrush(brush.Object()));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0], 0x5A);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.Object()), first);
  EXPECT_EQ(realizations, 1);

  // A copy made by a driver is not the core's brush: it has only what it carries.
  BRUSHOBJ copy = *brush.Object();
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&copy), first);
  copy.pvRbrush = nullptr;
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&copy), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&copy, 4), nullptr);

  winplat::EngineBrush solid(0x123456);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid.Object()), nullptr);
  EXPECT_EQ(realizations, 1);
}

}  // namespace
