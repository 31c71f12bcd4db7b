#include <imagekit.h>

#include "unsharp_filter.h"

#include <algorithm>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

using KitPalette = std::array<RGBQUAD, 256>;

uint64_t PaddedRowLength(uint64_t width, unsigned bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

uint64_t PackedBytes(uint64_t rowLength, uint64_t height, unsigned bitsPerPixel) {
  return sizeof(BITMAPINFOHEADER) + (bitsPerPixel == 8 ? sizeof(KitPalette) : 0) +
         rowLength * height;
}

// The packed form's length must fit the int its callers receive.
bool FitsPacked(uint64_t rowLength, uint64_t height, unsigned bitsPerPixel) {
  return PackedBytes(rowLength, height, bitsPerPixel) <= INT_MAX;
}

KitPalette GreyRamp() {
  KitPalette ramp{};
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<BYTE>(i);
    ramp[i] = {v, v, v, 0};
  }
  return ramp;
}

bool SameColour(const RGBQUAD& entry, const BYTE* bgr) {
  return entry.rgbBlue == bgr[0] && entry.rgbGreen == bgr[1] && entry.rgbRed == bgr[2];
}

BYTE NearestIndex(const KitPalette& palette, const BYTE* bgr) {
  int best = 0;
  int bestDistance = INT_MAX;
  for (int i = 0; i < 256 && bestDistance > 0; ++i) {
    const int db = palette[i].rgbBlue - bgr[0];
    const int dg = palette[i].rgbGreen - bgr[1];
    const int dr = palette[i].rgbRed - bgr[2];
    const int distance = db * db + dg * dg + dr * dr;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<BYTE>(best);
}

// Maps 24-bit rows onto the palette into 8-bit rows. A pixel whose colour is exactly that of
// its index in `previous` (8-bit rows laid out like `out`, or null) keeps that index, so an
// unchanged pixel keeps its index even where the palette repeats a colour.
void MapToPalette(const BYTE* rgb, DWORD rgbRowLength, BYTE* out, DWORD outRowLength, DWORD width,
                  DWORD height, const KitPalette& palette, const BYTE* previous) {
  for (DWORD y = 0; y < height; ++y) {
    const BYTE* from = rgb + static_cast<size_t>(y) * rgbRowLength;
    BYTE* to = out + static_cast<size_t>(y) * outRowLength;
    const BYTE* before = previous ? previous + static_cast<size_t>(y) * outRowLength : nullptr;
    for (DWORD x = 0; x < width; ++x, from += 3) {
      to[x] =
          before && SameColour(palette[before[x]], from) ? before[x] : NearestIndex(palette, from);
    }
  }
}

// The pixel store of the thread's last image destroyed, for the next one made on the thread:
// images are made and destroyed page after page, and a fresh multi-megabyte store each time
// costs more than the work done on it.
std::vector<BYTE>& SpareStore() {
  thread_local std::vector<BYTE> spare;
  return spare;
}

}  // namespace

KitImage::~KitImage() {
  std::vector<BYTE>& spare = SpareStore();
  if (pixels_.capacity() > spare.capacity()) spare.swap(pixels_);
}

bool KitImage::CreateFromPixels(const BYTE* pixels, DWORD width, DWORD height, WORD bitsPerPixel,
                                DWORD rowLength) {
  std::vector<BYTE> store = std::move(pixels_);
  *this = KitImage();
  if (!pixels || width == 0 || height == 0 || (bitsPerPixel != 8 && bitsPerPixel != 24))
    return false;
  const uint64_t used = static_cast<uint64_t>(width) * (bitsPerPixel / 8);
  const uint64_t padded = PaddedRowLength(width, bitsPerPixel);
  if (rowLength < used || !FitsPacked(padded, height, bitsPerPixel)) return false;
  // Built row by row so that each byte is written once, into the room of the image's old
  // store or of the thread's spare one.
  if (store.capacity() < padded * height && SpareStore().capacity() > store.capacity())
    store.swap(SpareStore());
  store.clear();
  pixels_ = std::move(store);
  try {
    pixels_.reserve(padded * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (DWORD y = 0; y < height; ++y) {
    const BYTE* from = pixels + static_cast<uint64_t>(y) * rowLength;
    pixels_.insert(pixels_.end(), from, from + used);
    pixels_.insert(pixels_.end(), padded - used, 0);
  }
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bitsPerPixel;
  rowLength_ = static_cast<DWORD>(padded);
  if (bitsPerPixel == 8) palette_ = GreyRamp();
  return true;
}

void KitImage::SetPalette(const RGBQUAD* colours, DWORD count) {
  if (bitsPerPixel_ != 8 || !colours) return;
  std::copy_n(colours, std::min<DWORD>(count, 256), palette_.begin());
}

bool KitImage::ToRgb24() {
  if (!IsValid()) return false;
  if (bitsPerPixel_ == 24) return true;
  const uint64_t padded = PaddedRowLength(width_, 24);
  if (!FitsPacked(padded, height_, 24)) return false;
  std::vector<BYTE> rgb;
  try {
    rgb.resize(padded * height_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (DWORD y = 0; y < height_; ++y) {
    const BYTE* from = pixels_.data() + static_cast<size_t>(y) * rowLength_;
    BYTE* to = rgb.data() + y * padded;
    for (DWORD x = 0; x < width_; ++x, to += 3) {
      const RGBQUAD& c = palette_[from[x]];
      to[0] = c.rgbBlue;
      to[1] = c.rgbGreen;
      to[2] = c.rgbRed;
    }
  }
  pixels_.swap(rgb);
  bitsPerPixel_ = 24;
  rowLength_ = static_cast<DWORD>(padded);
  return true;
}

bool KitImage::ToPalette8(const std::array<RGBQUAD, 256>& palette) {
  if (bitsPerPixel_ != 24) return false;
  const auto padded = static_cast<DWORD>(PaddedRowLength(width_, 8));
  std::vector<BYTE> indices;
  try {
    indices.resize(static_cast<size_t>(padded) * height_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  MapToPalette(pixels_.data(), rowLength_, indices.data(), padded, width_, height_, palette,
               nullptr);
  pixels_.swap(indices);
  bitsPerPixel_ = 8;
  rowLength_ = padded;
  palette_ = palette;
  return true;
}

bool KitImage::UnsharpMask(float radius, float amount, int threshold) {
  if (!IsValid() || !std::isfinite(radius) || !std::isfinite(amount)) return false;
  try {
    // The blur never reaches further than the image is long: beyond that it only samples the
    // repeated edge, and the bound keeps an absurd radius from taking forever.
    const std::vector<float> kernel =
        imaging::GaussianKernel(radius, std::max(width_, height_));
    if (bitsPerPixel_ == 24) {
      imaging::UnsharpMaskRgb24(pixels_.data(), width_, height_, rowLength_, kernel,
                                         amount, threshold);
      return true;
    }
    KitImage rgb = *this;
    if (!rgb.ToRgb24()) return false;
    imaging::UnsharpMaskRgb24(rgb.pixels_.data(), width_, height_, rgb.rowLength_, kernel,
                                       amount, threshold);
    MapToPalette(rgb.pixels_.data(), rgb.rowLength_, pixels_.data(), rowLength_, width_, height_,
                 palette_, pixels_.data());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

DWORD KitImage::PackedSize() const {
  if (!IsValid()) return 0;
  return static_cast<DWORD>(PackedBytes(rowLength_, height_, bitsPerPixel_));
}
