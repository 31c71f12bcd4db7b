// Pictures of the resource loaders: DIBs as GDI bitmaps, icon images as icons.
#pragma once

#include <winplat/gdi.h>

#include <cstdint>
#include <vector>

namespace winplat::resources {

// A packed DIB (header, colour table, bits) as a DIB section of its own format, or as a bitmap
// compatible with the screen; null when the DIB is malformed.
HBITMAP BitmapFromPackedDib(const BYTE* dib, DWORD size, bool dibSection);

// Top-down 0xAARRGGBB pixels of an icon image, with the AND mask's transparent pixels.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
  std::vector<bool> transparent;  // the AND mask
  bool hasAlpha = false;
};

// An RT_ICON resource's image: a DIB of twice the height with its AND mask, or a PNG.
bool DecodeIconImage(const BYTE* bits, DWORD size, IconPixels& out);
// The system icon of an IDI_ id drawn at size x size; false for another id.
bool DrawSystemIcon(WORD id, int size, IconPixels& out);
// An icon object of the pixels, scaled to cx x cy when they differ (0: its own size).
HICON IconFromPixels(const IconPixels& pixels, int cx, int cy);

}  // namespace winplat::resources
