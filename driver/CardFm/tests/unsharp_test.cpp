/*
 * Checks UnsharpMaskImg by the packed bitmap it leaves in a global memory block: header, palette
 * for 8-bit images, then rows. Most tests go through Sharpen, which passes a null block so that
 * the call supplies one, has Read copy the contents out, and frees the block. The last two tests
 * call the function directly, because they hand in blocks of their own and check what becomes of
 * the handle and the length. Images with zero amount or one flat colour must come back byte for
 * byte, while a soft edge must overshoot on both sides.
 */
#include "format_library.h"

#include <winplat_testing/machine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The packed bitmap of a result block, read back.
struct Packed {
  BITMAPINFOHEADER header{};
  std::vector<RGBQUAD> palette;
  std::vector<BYTE> rows;
};

// Copies everything out, so the result stays valid after the block is freed. A block that cannot
// be locked or a length below the header's 40 bytes gives an empty Packed.
Packed Read(HGLOBAL block, int length) {
  Packed packed;
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes || length < static_cast<int>(sizeof packed.header)) return packed;
  std::memcpy(&packed.header, bytes, sizeof packed.header);
  // Only 8-bit results carry a palette, always of 256 entries (1024 bytes); in a 24-bit result the
  // rows follow the header directly.
  const size_t colours = packed.header.biBitCount == 8 ? 256 : 0;
  packed.palette.resize(colours);
  if (colours)
    std::memcpy(packed.palette.data(), bytes + sizeof packed.header, colours * sizeof(RGBQUAD));
  const BYTE* rows = bytes + sizeof packed.header + colours * sizeof(RGBQUAD);
  // The reported length, not the block's size, ends the rows, since an allocation may be larger
  // than asked for.
  packed.rows.assign(rows, bytes + length);
  GlobalUnlock(block);
  return packed;
}

struct Call {
  int ok = 0;
  HGLOBAL block = nullptr;
  // Starts at a value no result can have, so a length the call never wrote stands out.
  int length = -1;
  Packed packed;
};

Call Sharpen(const std::vector<BYTE>& image, int width, UINT32 height, int bits, UINT32 rowLength,
             float radius, float amount) {
  Call call;
  call.ok =
      UnsharpMaskImg(width, height, bits, rowLength, image.data(),
                     static_cast<UINT32>(image.size()), &call.block, &call.length, radius, amount);
  if (call.ok) {
    call.packed = Read(call.block, call.length);
    // GlobalFree returns null on success, and the handle in the returned Call is stale from here
    // on; tests use only the packed copy.
    EXPECT_EQ(GlobalFree(call.block), nullptr);
  }
  return call;
}

class UnsharpMaskImgTest : public ::testing::Test {
  winplat::testing::ScopedMachine machine_;
};

TEST_F(UnsharpMaskImgTest, AmountZeroGivesACardSideBackUnchanged) {
  constexpr int kWidth = 1324;
  // 1324 pixels of 3 bytes make 3972, already a multiple of 4, so these rows have no padding.
  constexpr UINT32 kHeight = 2112, kRowLength = 3972;
  std::vector<BYTE> image(static_cast<size_t>(kHeight) * kRowLength);
  // The first term repeats every 256 bytes; the second grows by one every 4000, so shifted or
  // swapped parts of the image do not match by chance.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 31 + i / 4000);
  ASSERT_EQ(image.size(), 8388864u);

  const Call call = Sharpen(image, kWidth, kHeight, 24, kRowLength, 5.0f, 0.0f);
  ASSERT_EQ(call.ok, 1);
  EXPECT_EQ(call.length, 40 + 8388864);
  const BITMAPINFOHEADER& h = call.packed.header;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, kWidth);
  EXPECT_EQ(h.biHeight, static_cast<LONG>(kHeight));
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(h.biSizeImage, 8388864u);
  EXPECT_TRUE(call.packed.rows == image);
}

TEST_F(UnsharpMaskImgTest, EightBitImageKeepsItsOwnPaletteOrTheGreyRamp) {
  constexpr int kWidth = 6;
  // Six pixels in rows of 8 leave two padding bytes, which are zero here and are compared along
  // with the pixels.
  constexpr UINT32 kHeight = 3, kRowLength = 8;
  std::vector<BYTE> rows(kHeight * kRowLength, 0);
  for (UINT32 y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) rows[y * kRowLength + x] = static_cast<BYTE>(40 * y + x);
  std::vector<BYTE> palette(1024);
  for (int i = 0; i < 256; ++i) {
    // Entries are stored blue, green, red, reserved. Entry 7 becomes 248, 3, 7, while the grey
    // ramp has 7, 7, 7, so one entry tells the two palettes apart.
    palette[4 * i] = static_cast<BYTE>(255 - i);
    palette[4 * i + 1] = static_cast<BYTE>(i / 2);
    palette[4 * i + 2] = static_cast<BYTE>(i);
  }
  std::vector<BYTE> withPalette(palette.size() + rows.size());
  std::copy(palette.begin(), palette.end(), withPalette.begin());
  std::copy(rows.begin(), rows.end(), withPalette.begin() + palette.size());

  struct Case {
    const char* name;
    const std::vector<BYTE>& image;
    RGBQUAD entry7;
  } cases[] = {
      {"palette before the rows", withPalette, {248, 3, 7, 0}},
      {"rows only", rows, {7, 7, 7, 0}},
  };
  for (const Case& c : cases) {
    // Only the image length differs between the cases: 1048 bytes with the palette in front, 24
    // without. Both results have a palette and are 1088 bytes long.
    const Call call = Sharpen(c.image, kWidth, kHeight, 8, kRowLength, 5.0f, 0.0f);
    ASSERT_EQ(call.ok, 1) << c.name;
    EXPECT_EQ(call.length, 40 + 1024 + 24) << c.name;
    EXPECT_EQ(call.packed.header.biBitCount, 8) << c.name;
    EXPECT_EQ(call.packed.header.biClrUsed, 256u) << c.name;
    ASSERT_EQ(call.packed.palette.size(), 256u) << c.name;
    const RGBQUAD& e = call.packed.palette[7];
    EXPECT_EQ((std::array<BYTE, 3>{e.rgbBlue, e.rgbGreen, e.rgbRed}),
              (std::array<BYTE, 3>{c.entry7.rgbBlue, c.entry7.rgbGreen, c.entry7.rgbRed}))
        << c.name;
    EXPECT_TRUE(call.packed.rows == rows) << c.name;
  }
}

TEST_F(UnsharpMaskImgTest, SharpenedEdgeGetsSteeper) {
  // A soft step from 60 to 190 over x = 16..24, the same in every row and channel.
  constexpr int kWidth = 40;
  constexpr UINT32 kHeight = 4;
  std::vector<BYTE> line(kWidth);
  // Multiplying before dividing keeps the ramp in whole numbers: x = 20 gives 60 + 130 * 4 / 8 =
  // 125. The clamp holds 60 to the left and 190 to the right.
  for (int x = 0; x < kWidth; ++x)
    line[x] = static_cast<BYTE>(60 + 130 * std::clamp(x - 16, 0, 8) / 8);
  struct Case {
    const char* name;
    int bits;
    int bytesPerPixel;
  } cases[] = {{"24-bit", 24, 3}, {"8-bit on the grey ramp", 8, 1}};
  for (const Case& c : cases) {
    const UINT32 rowLength = kWidth * c.bytesPerPixel;
    std::vector<BYTE> image(kHeight * rowLength);
    // The remainder is the byte's place in its row, and the division turns it into a pixel: in the
    // 24-bit case byte 61 belongs to pixel 20.
    for (UINT32 i = 0; i < image.size(); ++i) image[i] = line[(i % rowLength) / c.bytesPerPixel];
    const Call call = Sharpen(image, kWidth, kHeight, c.bits, rowLength, 2.0f, 1.0f);
    ASSERT_EQ(call.ok, 1) << c.name;
    // Middle row, first channel.
    const BYTE* row = call.packed.rows.data() + 2 * rowLength;
    const auto at = [&](int x) { return static_cast<int>(row[x * c.bytesPerPixel]); };
    int steepest = 0;
    for (int x = 1; x < kWidth; ++x) steepest = std::max(steepest, at(x) - at(x - 1));
    EXPECT_GT(steepest, 130 / 8) << c.name;
    // Sharpening must undershoot at the foot of the ramp and, below, overshoot at its top, past
    // any value in the input. For 24 bits these ranges cover all three channels.
    EXPECT_LT(*std::min_element(row + 10 * c.bytesPerPixel, row + 20 * c.bytesPerPixel), 60)
        << c.name;
    EXPECT_GT(*std::max_element(row + 20 * c.bytesPerPixel, row + 30 * c.bytesPerPixel), 190)
        << c.name;
    // The outer pixels lie 16 and 15 pixels away from the ramp, beyond its reach at radius 2, and
    // must keep their values.
    EXPECT_EQ(at(0), 60) << c.name;
    EXPECT_EQ(at(kWidth - 1), 190) << c.name;
  }
}

TEST_F(UnsharpMaskImgTest, CopiesIntoTheCallersBlockWhenItHoldsTheResult) {
  const std::vector<BYTE> image = {9, 9, 0, 0, 9, 9, 0, 0};  // 2 x 2 grey pixels, rows of 4
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 40 + 1024 + 8);
  ASSERT_NE(block, nullptr);
  HGLOBAL result = block;
  int length = 0;
  // All pixels are 9, so blurring changes nothing and even amount 0.3 returns the image as it was.
  // A zero padding byte drawn into the blur would show up here.
  ASSERT_EQ(UnsharpMaskImg(2, 2, 8, 4, image.data(), 8, &result, &length, 5.0f, 0.3f), 1);
  EXPECT_EQ(result, block);
  EXPECT_EQ(length, 40 + 1024 + 8);
  EXPECT_EQ(Read(result, length).rows, image);
  // The block stays the caller's to free.
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(UnsharpMaskImgTest, RefusesWhatItCannotReadOrHoldAndLeavesTheResultAlone) {
  const std::vector<BYTE> image(3 * 12, 100);  // 4 x 3 pixels, 24 bits, rows of 12 bytes
  // The result needs 40 + 36 = 76 bytes; this block has 75.
  HGLOBAL small = GlobalAlloc(GMEM_FIXED, 40 + 36 - 1);
  ASSERT_NE(small, nullptr);
  std::memset(GlobalLock(small), 0xAB, 40 + 36 - 1);
  GlobalUnlock(small);
  struct Case {
    const char* name;
    const BYTE* image;
    UINT32 length;
    int width;
    int bits;
    UINT32 rowLength;
    HGLOBAL block;
  } cases[] = {
      {"image shorter than its rows", image.data(), 35, 4, 24, 12, nullptr},
      {"rows shorter than their pixels", image.data(), 36, 5, 24, 12, nullptr},
      {"no image", nullptr, 36, 4, 24, 12, nullptr},
      {"zero width", image.data(), 36, 0, 24, 12, nullptr},
      {"16 bits per pixel", image.data(), 36, 4, 16, 12, nullptr},
      {"caller's block one byte short", image.data(), 36, 4, 24, 12, small},
  };
  // Each case breaks one condition: 35 bytes are fewer than 3 rows of 12, and 5 pixels need 15
  // bytes, not 12.
  for (const Case& c : cases) {
    HGLOBAL result = c.block;
    // An arbitrary marker that must survive, as must the handle, whether null or the caller's.
    int length = -7;
    EXPECT_EQ(UnsharpMaskImg(c.width, 3, c.bits, c.rowLength, c.image, c.length, &result, &length,
                             5.0f, 0.3f),
              0)
        << c.name;
    EXPECT_EQ(result, c.block) << c.name;
    EXPECT_EQ(length, -7) << c.name;
  }
  // The fill pattern must be whole, so a refusal may not leave a partly written result behind.
  const auto* kept = static_cast<const BYTE*>(GlobalLock(small));
  EXPECT_TRUE(std::all_of(kept, kept + 40 + 36 - 1, [](BYTE b) { return b == 0xAB; }));
  GlobalUnlock(small);
  EXPECT_EQ(GlobalFree(small), nullptr);
}

}  // namespace
