/*
 * Keeps a device-independent bitmap in one global memory block: header, colour table, then pixel
 * bits. Create sizes and locks the block and points the public fields into it, and they stay valid
 * until Release unlocks and frees it. Swap trades two images without copying pixels, and
 * UpdateGreyFlag rechecks the table after its colours change.
 */
#include "dib_image.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Header fields are 32-bit: an image whose bits do not fit them is refused.
constexpr uint64_t kMaxImageBytes = 0x7FFFFFFF;

}  // namespace

BYTE DibImage::GreyRampLevel(int i, int count) {
  // Two colours need their own case: the step of 256 / 2 would make the second level 128 instead
  // of white. With 256 colours the step is 1.
  if (count == 2) return i == 0 ? 0 : 255;
  return static_cast<BYTE>(i * (256 / count));
}

bool DibImage::Create(LONG width, LONG height, int bitsPerPixel) {
  // Done before the checks, so a refused size leaves an empty image, not the old one.
  Release();
  if (width < 1 || height < 1) return false;
  if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return false;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 gives 8, and 8
  // * 4 is 32 bytes.
  const uint64_t stride = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
  const uint64_t imageBytes = stride * static_cast<uint64_t>(height);
  if (imageBytes > kMaxImageBytes) return false;
  const LONG count = bitsPerPixel == 24 ? 0 : (1L << bitsPerPixel);
  const uint64_t tableBytes = static_cast<uint64_t>(count) * sizeof(RGBQUAD);

  // GHND zero-fills the block, so a new image starts out black.
  block_.Reset(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + tableBytes + imageBytes));
  if (!block_) return false;
  auto* base = static_cast<BYTE*>(GlobalLock(block_.Get()));
  if (!base) {
    block_.Reset();
    return false;
  }
  Header = reinterpret_cast<BITMAPINFOHEADER*>(base);
  ColorTable = count ? reinterpret_cast<RGBQUAD*>(base + sizeof(BITMAPINFOHEADER)) : nullptr;
  Bits = base + sizeof(BITMAPINFOHEADER) + tableBytes;
  Left = 0;
  Top = 0;
  // The bounds are inclusive, hence the minus one.
  Right = width - 1;
  Bottom = height - 1;
  Stride = static_cast<LONG>(stride);
  ColorCount = count;
  capacity_ = count;

  Header->biSize = sizeof(BITMAPINFOHEADER);
  Header->biWidth = width;
  Header->biHeight = height;
  Header->biPlanes = 1;
  Header->biBitCount = static_cast<WORD>(bitsPerPixel);
  Header->biCompression = BI_RGB;
  Header->biSizeImage = static_cast<DWORD>(imageBytes);
  Header->biClrUsed = static_cast<DWORD>(count);
  Header->biClrImportant = static_cast<DWORD>(count);
  for (LONG i = 0; i < count; ++i) {
    const BYTE level = GreyRampLevel(static_cast<int>(i), static_cast<int>(count));
    ColorTable[i] = RGBQUAD{level, level, level, 0};
  }
  Flags = count ? kGreyRamp : 0;
  return true;
}

void DibImage::Release() {
  if (block_) GlobalUnlock(block_.Get());
  block_.Reset();
  Bits = nullptr;
  Header = nullptr;
  ColorTable = nullptr;
  Left = Top = 0;
  // With inclusive bounds, -1 against 0 makes the width and height zero.
  Right = Bottom = -1;
  Stride = 0;
  ColorCount = 0;
  capacity_ = 0;
  Flags = 0;
}

// The pointers stay correct because each moves along with its block. A new field must be added
// here too.
void DibImage::Swap(DibImage& other) {
  std::swap(block_, other.block_);
  std::swap(Bits, other.Bits);
  std::swap(Left, other.Left);
  std::swap(Top, other.Top);
  std::swap(Right, other.Right);
  std::swap(Bottom, other.Bottom);
  std::swap(Stride, other.Stride);
  std::swap(ColorTable, other.ColorTable);
  std::swap(ColorCount, other.ColorCount);
  std::swap(Flags, other.Flags);
  std::swap(Header, other.Header);
  std::swap(capacity_, other.capacity_);
}

void DibImage::UpdateGreyFlag() {
  // An image without a table, such as a 24-bit one, is never a ramp.
  bool ramp = ColorCount > 0;
  for (LONG i = 0; ramp && i < ColorCount; ++i) {
    const BYTE level = GreyRampLevel(static_cast<int>(i), static_cast<int>(ColorCount));
    const RGBQUAD& entry = ColorTable[i];
    ramp = entry.rgbBlue == level && entry.rgbGreen == level && entry.rgbRed == level;
  }
  Flags = ramp ? (Flags | kGreyRamp) : (Flags & ~kGreyRamp);
}
