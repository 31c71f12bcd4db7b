#include "format_library.h"

#include <imagekit.h>

#include "unique_handle.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// An 8-bit array may start with its 256-entry palette.
constexpr uint64_t kPaletteBytes = 256 * sizeof(RGBQUAD);

}  // namespace

int UnsharpMaskImg(int width, UINT32 height, int bitsPerPixel, UINT32 rowLength, const BYTE* image,
                   UINT32 length, HGLOBAL* result, int* resultLength, float radius, float amount) {
  if (!image || !result || !resultLength || width <= 0 || bitsPerPixel <= 0 ||
      bitsPerPixel > 0xFFFF)
    return 0;
  // An array shorter than its rows is refused rather than read past its end.
  const uint64_t rowBytes = static_cast<uint64_t>(height) * rowLength;
  if (length < rowBytes) return 0;
  const bool hasPalette = length - rowBytes == kPaletteBytes;

  KitImage kit;
  if (!kit.CreateFromPixels(hasPalette ? image + kPaletteBytes : image, static_cast<DWORD>(width),
                            height, static_cast<WORD>(bitsPerPixel), rowLength))
    return 0;
  if (hasPalette) {
    std::array<RGBQUAD, 256> palette;
    std::memcpy(palette.data(), image, kPaletteBytes);
    kit.SetPalette(palette.data(), 256);
  }
  if (!kit.UnsharpMask(radius, amount, 0)) return 0;

  // The kit writes the packed bitmap straight into the result block. A caller's block that
  // cannot hold it is refused rather than overrun.
  const DWORD size = kit.PackedSize();
  UniqueGlobalMemory allocated(*result ? nullptr : GlobalAlloc(GMEM_FIXED, size));
  const HGLOBAL target = *result ? *result : allocated.Get();
  if (!target || GlobalSize(target) < size) return 0;
  auto* to = static_cast<BYTE*>(GlobalLock(target));
  if (!to) return 0;
  const bool written = kit.WritePackedDib(to, size);
  GlobalUnlock(target);
  if (!written) return 0;

  allocated.Release();
  *result = target;
  *resultLength = static_cast<int>(size);
  return 1;
}
