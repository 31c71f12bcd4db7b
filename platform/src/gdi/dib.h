// Device-independent bitmaps read from their headers and bits. Internal to winplat.
#pragma once

#include "gdi/objects.h"

#include <optional>

namespace winplat::gdi {

// A DIB decoded to 0x00RRGGBB pixels, top row first. Indexed images keep their indices (the
// 1-bit ones drive mono-to-colour rules).
struct DibImage {
  int width = 0;
  int height = 0;
  int bpp = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> indices;  // indexed depths
  std::vector<uint32_t> table;   // colour of each index
};

// The channel of a bitfield pixel that `mask` selects, scaled to 0..255.
uint32_t ChannelToByte(uint32_t value, uint32_t mask);

// Header size and colour-table byte count of a BITMAPINFO or BITMAPCOREINFO.
struct DibLayout {
  int width = 0, height = 0, bpp = 0;
  bool topDown = false, core = false;
  DWORD compression = BI_RGB;
  uint32_t masks[3] = {0, 0, 0};
  int colors = 0;       // table entries
  size_t headerBytes = 0;  // header and table, up to the bits of a packed DIB
  size_t stride = 0;
};

std::optional<DibLayout> ReadLayout(const BITMAPINFO* info, UINT usage);

// Decodes `rows` rows from `bits` (BI_RLE8/BI_RLE4 runs are clipped to their row and the image;
// `bitsSize` bounds the bytes read; 0 trusts the header's size). `palette` maps DIB_PAL_COLORS
// indices. Null for a header it cannot read.
std::optional<DibImage> DecodeDib(const BITMAPINFO* info, const void* bits, size_t bitsSize,
                                  UINT usage, const std::vector<PALETTEENTRY>* palette);

}  // namespace winplat::gdi
