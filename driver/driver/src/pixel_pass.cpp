#include "pixel_pass.h"

#include <atomic>
#include <memory>
#include <new>
#include <optional>

#include "kernel_ranges.h"
#include "object_map.h"
#include "row_bands.h"

namespace {

constexpr BYTE kObjectMarks = 0x0F;

bool Untouched(const BYTE* bgr) {
  const bool white = bgr[0] == 0xFF && bgr[1] == 0xFF && bgr[2] == 0xFF;
  const bool black = bgr[0] == 0 && bgr[1] == 0 && bgr[2] == 0;
  return white || black;
}

std::unique_ptr<BYTE[]> Allocate(size_t bytes) {
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[bytes]);
}

// A row of the image into `pixels` in output order, and its object map into `outMap`: the map
// is reset to empty where the pixel is lighter than the black levels and no object marked it.
ROW_KERNEL void TakeRow(const BYTE* in, BYTE* map, BYTE* pixels, BYTE* outMap, LONG w, bool mirror,
                        const PixelRules& rules) {
  const size_t width = static_cast<size_t>(w);
  ReportReads(in, width * 3);
  ReportWrites(map, width);
  ReportWrites(pixels, width * 3);
  ReportWrites(outMap, width);
  for (LONG x = 0; x < w; ++x) {
    const LONG sourceX = mirror ? w - 1 - x : x;
    const BYTE* p = in + sourceX * 3;
    BYTE& m = map[sourceX];
    if (p[2] > rules.blackLevelR && p[1] > rules.blackLevelG && p[0] > rules.blackLevelB &&
        m != kObjectMarks)
      m = kObjectMapEmpty;
    BYTE* q = pixels + x * 3;
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    outMap[x] = m;
  }
}

// The grey byte of each pixel of `bgr`; 0 where `marksToBlack` and an object marked it.
ROW_KERNEL void GreyRow(const BYTE* bgr, const BYTE* outMap, BYTE* out, LONG w, bool marksToBlack) {
  const size_t width = static_cast<size_t>(w);
  ReportReads(bgr, width * 3);
  ReportReads(outMap, width);
  ReportWrites(out, width);
  for (LONG x = 0; x < w; ++x) {
    const BYTE* q = bgr + x * 3;
    const bool toBlack = marksToBlack && (outMap[x] & kObjectMarks) != 0;
    out[x] = toBlack ? 0 : static_cast<BYTE>((601 * q[1] + 117 * q[0] + 306 * q[2]) >> 10);
  }
}

// The rows first..end-1 in output order, with buffers of its own for a row of the band.
bool RunRows(const PixelPass& pass, const PixelRules& rules, LONG first, LONG end) {
  const LONG w = pass.width;
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  auto row = Allocate(rowBytes);
  auto matched = Allocate(rowBytes);
  auto gathered = Allocate(rowBytes);
  if (!row || !matched || !gathered) return false;
  const bool adjusting = rules.adjust != nullptr && rules.adjustment.active;
  const bool matching = rules.matching != nullptr && rules.matching->IsOpen();
  std::optional<IcmMatching::Rows> matchedRows;
  if (matching) matchedRows.emplace(*rules.matching);
  const size_t outPixelBytes = rules.grey ? 1 : 3;
  for (LONG y = first; y < end; ++y) {
    const LONG sourceY = pass.mirror ? pass.height - 1 - y : y;
    const BYTE* in = pass.image + static_cast<size_t>(sourceY) * pass.imageRowBytes;
    BYTE* map = pass.map + static_cast<size_t>(sourceY) * w;
    BYTE* out = pass.strip + static_cast<size_t>(y) * w * outPixelBytes;
    BYTE* outMap = pass.stripMap + static_cast<size_t>(y) * w;
    // The row in output order, white reset: straight into the strip when nothing else is done
    // to it than the adjustment.
    BYTE* const pixels = rules.grey || matching ? row.get() : out;
    TakeRow(in, map, pixels, outMap, w, pass.mirror, rules);
    if (adjusting) AdjustPixels(rules.adjust, rules.adjustment, pixels, static_cast<DWORD>(w));
    const BYTE* result = pixels;
    if (matching) {
      BYTE* to = rules.grey ? matched.get() : out;
      matchedRows->Transform(pixels, to, static_cast<DWORD>(w));
      result = to;
    }
    if (rules.grey) GreyRow(result, outMap, out, w, rules.marksToBlack);
  }
  return true;
}

}  // namespace

ColorAdjustment AdjustmentOf(const SideSettings& side) {
  ColorAdjustment a;
  a.brightness = static_cast<signed char>(side.Brightness & 0xFF);
  a.contrast = static_cast<signed char>(side.Contrast & 0xFF);
  a.saturation = static_cast<signed char>(side.Saturation & 0xFF);
  auto inRange = [](signed char v) { return v >= -100 && v <= 100; };
  a.active = (a.brightness != 0 || a.contrast != 0 || a.saturation != 0) && inRange(a.brightness) &&
             inRange(a.contrast) && inRange(a.saturation);
  return a;
}

void AdjustPixels(PFN_ColorAdjustmentN adjust, const ColorAdjustment& a, BYTE* bgr, DWORD pixels) {
  // The library adjusts each pixel by itself alone, so the row's adjusted pixels go to it
  // together, in R, G, B order, and come back to their places.
  constexpr DWORD kChunk = 2048;  // a card row at 600 dpi
  BYTE rgb[kChunk * 3];
  for (DWORD start = 0; start < pixels;) {
    DWORD taken = 0;
    DWORD x = start;
    for (; x < pixels && taken < kChunk; ++x) {
      const BYTE* p = bgr + static_cast<size_t>(x) * 3;
      if (Untouched(p)) continue;
      rgb[taken * 3] = p[2];
      rgb[taken * 3 + 1] = p[1];
      rgb[taken * 3 + 2] = p[0];
      ++taken;
    }
    if (taken > 0) adjust(rgb, static_cast<int>(taken), a.brightness, a.contrast, a.saturation);
    const BYTE* from = rgb;
    for (DWORD i = start; i < x; ++i) {
      BYTE* p = bgr + static_cast<size_t>(i) * 3;
      if (Untouched(p)) continue;
      p[0] = from[2];
      p[1] = from[1];
      p[2] = from[0];
      from += 3;
    }
    start = x;
  }
}

bool RunPixelPass(const PixelPass& pass, const PixelRules& rules, DWORD bands) {
  if (bands == 0) bands = RowBandsFor(pass.height, static_cast<size_t>(pass.width) * 3);
  std::atomic<bool> done = true;
  ForEachRowBand(pass.height, bands, [&](LONG first, LONG end) {
    if (!RunRows(pass, rules, first, end)) done = false;
  });
  return done;
}
