// BitBlt, StretchBlt and PatBlt with the raster operations and Windows' mono rules.
#include "gdi/blit.h"

#include <winplat/kernel.h>

#include <cstdlib>

namespace winplat::gdi {

// Each clipped destination pixel is mapped back to the source pixel it shows, so stretching leaves
// no gaps. A null source is for raster operations that read only brush and destination.
void Blit(Canvas& dest, const DcState& state, int x, int y, int w, int h,
          const SourcePixels* source, DWORD rop) {
  if (w == 0 || h == 0) return;
  const bool mirrorX = w < 0, mirrorY = h < 0;
  const int aw = std::abs(w), ah = std::abs(h);
  // A negative extent runs back from x and includes x itself: x = 10 with w = -3 covers 8 to 10,
  // so left is 10 - 3 + 1 = 8.
  const int left = dest.X(mirrorX ? x + w + 1 : x), top = dest.Y(mirrorY ? y + h + 1 : y);
  const bool usesPattern = RopUsesPattern(rop);
  const Brush* brush = state.brushObj.get();
  // Offsets count from the unclipped corner, so clipping hides part of the picture without
  // shifting it.
  dest.Each(RECT{left, top, left + aw, top + ah}, [&](int tx, int ty) {
    int dx = tx - left, dy = ty - top;
    if (mirrorX) dx = aw - 1 - dx;
    if (mirrorY) dy = ah - 1 - dy;
    uint32_t s = 0;
    if (source) {
      // The product is taken in 64 bits so that large extents do not overflow. Stretching 2 source
      // pixels over 4 gives columns 0, 0, 1, 1.
      const int sx = static_cast<int>(static_cast<long long>(dx) * source->width / aw);
      const int sy = static_cast<int>(static_cast<long long>(dy) * source->height / ah);
      // With a source of zero width or height this leaves the destination as it is.
      if (sx < 0 || sy < 0 || sx >= source->width || sy >= source->height) return;
      const size_t at = static_cast<size_t>(sy) * static_cast<size_t>(source->width) + static_cast<size_t>(sx);
      s = source->pixels[at];
      if (!source->alpha.empty()) {
        const uint32_t a = source->alpha[at];
        if (a == 0) return;
        // Partial alpha blends with the destination and skips the raster operation; 255 falls
        // through to it. For s = 200, d = 100, a = 128 the channel is (25600 + 12700 + 127) / 255
        // = 150.
        if (a < 255) {
          const uint32_t d = dest.Get(tx, ty);
          uint32_t out = 0;
          for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
            out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
          }
          dest.Set(tx, ty, out);
          return;
        }
      }
    }
    uint32_t p = 0;
    // Where the brush paints nothing, the destination stands in for the pattern, so a plain
    // pattern copy leaves that pixel unchanged.
    if (usesPattern && brush && !BrushColor(*brush, state, tx, ty, &p)) p = dest.Get(tx, ty);
    const uint32_t d = dest.Get(tx, ty);
    dest.Set(tx, ty, ApplyRop(rop, p, s, d));
  });
}

namespace {

// The source rectangle in the destination's colours (Windows' rules between mono and colour).
SourcePixels Snapshot(Canvas& source, const DcState& sourceState, bool destMono,
                      const DcState& destState, int sx, int sy, int sw, int sh) {
  SourcePixels out;
  const int aw = std::abs(sw), ah = std::abs(sh);
  const int x0 = sw < 0 ? sx + sw + 1 : sx, y0 = sh < 0 ? sy + sh + 1 : sy;
  out.width = aw;
  out.height = ah;
  out.pixels.assign(static_cast<size_t>(aw) * static_cast<size_t>(ah), 0);
  const Bitmap* bitmap = source.TargetBitmap();
  const bool sourceMono = bitmap && bitmap->bpp == 1 && !bitmap->dibSection;
  const uint32_t background = RgbOf(sourceState.background);
  for (int y = 0; y < ah; ++y)
    for (int x = 0; x < aw; ++x) {
      const int px = source.X(x0 + x), py = source.Y(y0 + y);
      uint32_t v = 0;
      // Pixels outside the source stay 0 and are still drawn, as black, because Get accepts only
      // coordinates inside the target.
      if (px >= 0 && py >= 0 && px < source.Width() && py < source.Height()) {
        v = source.Get(px, py);
        if (sourceMono && !destMono) {
          v = v != 0 ? RgbOf(destState.background) : RgbOf(destState.text);
        } else if (!sourceMono && destMono) {
          v = v == background ? 0xFFFFFF : 0;
        }
      }
      // A mirrored source is stored flipped. When Blit mirrors the destination too, as with a
      // negative BitBlt width, the two flips cancel.
      const int ox = sw < 0 ? aw - 1 - x : x, oy = sh < 0 ? ah - 1 - y : y;
      out.pixels[static_cast<size_t>(oy) * static_cast<size_t>(aw) + static_cast<size_t>(ox)] = v;
    }
  return out;
}

BOOL DoBlit(HDC destHandle, int x, int y, int w, int h, HDC sourceHandle, int sx, int sy, int sw,
            int sh, DWORD rop) {
  auto dest = LookupDc(destHandle);
  if (!dest) return FALSE;
  // The source handle is not looked up on this path, so it may be null.
  if (!RopUsesSource(rop)) {
    std::lock_guard lock(dest->mutex);
    Canvas canvas(*dest);
    Blit(canvas, dest->state, x, y, w, h, nullptr, rop);
    return TRUE;
  }
  auto source = LookupDc(sourceHandle);
  if (!source) return FALSE;
  std::unique_lock destLock(dest->mutex, std::defer_lock);
  std::unique_lock sourceLock(source->mutex, std::defer_lock);
  // The mutex is not recursive, so a DC copied onto itself is locked once. For two DCs std::lock
  // prevents deadlock between blits running in opposite directions.
  if (dest == source) destLock.lock();
  else std::lock(destLock, sourceLock);
  SourcePixels pixels;
  {
    // Snapshot first: the source may be the destination.
    const bool destMono =
        !dest->surface && (!dest->state.bitmapObj || dest->state.bitmapObj->bpp == 1);
    // This canvas must be gone before the destination canvas is made, since both may lock the same
    // surface or bitmap.
    Canvas from(*source);
    pixels = Snapshot(from, source->state, destMono, dest->state, sx, sy, sw, sh);
  }
  Canvas canvas(*dest);
  Blit(canvas, dest->state, x, y, w, h, &pixels, rop);
  return TRUE;
}

}  // namespace
}  // namespace winplat::gdi

using namespace winplat::gdi;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
            DWORD rop) {
  return DoBlit(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop) {
  return DoBlit(dest, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // PatBlt has no source DC to offer, so an operation that reads one is refused.
  if (RopUsesSource(rop)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return DoBlit(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}
