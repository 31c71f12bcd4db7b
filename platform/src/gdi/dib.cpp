// DIB headers (BITMAPINFOHEADER, BITMAPCOREHEADER, bit fields) and their rows, plain or RLE.
#include "gdi/dib.h"

#include <cstring>

namespace winplat::gdi {

// Narrow channels are scaled with rounding so that full stays full: with mask 0x7C00, 31 becomes
// (31 * 255 + 15) / 31 = 255 and 16 becomes 132. Channels of 8 bits or more keep their top 8.
uint32_t ChannelToByte(uint32_t value, uint32_t mask) {
  // A zero mask has no lowest set bit, so the search below would not end properly.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t bits = mask >> shift;
  const uint32_t v = (value & mask) >> shift;
  int width = 0;
  while ((bits >> width) != 0) ++width;
  if (width >= 8) return v >> (width - 8);
  return (v * 255 + bits / 2) / bits;
}

// The size field at the start tells the header formats apart. The layout is checked here before
// DecodeDib computes offsets or allocates from it.
std::optional<DibLayout> ReadLayout(const BITMAPINFO* info, UINT usage) {
  if (info == nullptr) return std::nullopt;
  DibLayout l;
  const DWORD size = info->bmiHeader.biSize;
  const auto* bytes = reinterpret_cast<const uint8_t*>(info);
  // Colour table entries take 2 bytes as palette indices, 4 as colours, and 3 as colours after a
  // core header.
  size_t entryBytes = usage == DIB_PAL_COLORS ? 2 : 4;
  if (size == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, bytes, sizeof core);
    l.core = true;
    l.width = core.bcWidth;
    l.height = core.bcHeight;
    l.bpp = core.bcBitCount;
    if (usage != DIB_PAL_COLORS) entryBytes = 3;
    if (l.bpp <= 8) l.colors = 1 << l.bpp;
  } else if (size >= sizeof(BITMAPINFOHEADER)) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    l.width = h.biWidth;
    // A negative height marks rows stored top first; only its size is kept as the height.
    l.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    l.topDown = h.biHeight < 0;
    l.bpp = h.biBitCount;
    l.compression = h.biCompression;
    // Zero used colours means a full table, so 4 bits per pixel gives 16 entries. A count above
    // the full table, such as 300 at 8 bits, is cut to 256.
    if (l.bpp <= 8) l.colors = h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << l.bpp;
    if (l.bpp <= 8 && l.colors > (1 << l.bpp)) l.colors = 1 << l.bpp;
    if (l.compression == BI_BITFIELDS) {
      if (l.bpp != 16 && l.bpp != 32) return std::nullopt;
      std::memcpy(l.masks, bytes + sizeof(BITMAPINFOHEADER), sizeof l.masks);
      if (size == sizeof(BITMAPINFOHEADER)) l.colors = 0;
    } else if (l.bpp == 16) {
      l.masks[0] = 0x7C00;
      l.masks[1] = 0x03E0;
      l.masks[2] = 0x001F;
    } else if (l.bpp == 32) {
      l.masks[0] = 0xFF0000;
      l.masks[1] = 0xFF00;
      l.masks[2] = 0xFF;
    }
  } else {
    return std::nullopt;
  }
  switch (l.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  if (l.width <= 0 || l.height <= 0 || l.width > 65536 || l.height > 65536) return std::nullopt;
  if (l.compression == BI_RLE8 && l.bpp != 8) return std::nullopt;
  if (l.compression == BI_RLE4 && l.bpp != 4) return std::nullopt;
  if (l.compression > BI_BITFIELDS) return std::nullopt;
  // Run-length data is accepted only with the bottom row first.
  if ((l.compression == BI_RLE8 || l.compression == BI_RLE4) && l.topDown) return std::nullopt;
  // After a plain header the three masks are 12 extra bytes before the table; larger headers
  // contain them already.
  const size_t masksBytes = (l.compression == BI_BITFIELDS && size == sizeof(BITMAPINFOHEADER)) ? 12 : 0;
  l.headerBytes = size + masksBytes + static_cast<size_t>(l.colors) * entryBytes;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 = 12
  // bytes.
  l.stride = ((static_cast<size_t>(l.width) * static_cast<size_t>(l.bpp) + 31) / 32) * 4;
  return l;
}

std::optional<DibImage> DecodeDib(const BITMAPINFO* info, const void* bitsVoid, size_t bitsSize,
                                  UINT usage, const std::vector<PALETTEENTRY>* palette) {
  auto layout = ReadLayout(info, usage);
  if (!layout || bitsVoid == nullptr) return std::nullopt;
  const DibLayout& l = *layout;
  const auto* bits = static_cast<const uint8_t*>(bitsVoid);
  const bool rle = l.compression == BI_RLE8 || l.compression == BI_RLE4;
  // A size of zero asks for the size to be worked out. Compressed data has no fixed length, so the
  // header must give it.
  if (bitsSize == 0) {
    bitsSize = rle ? info->bmiHeader.biSizeImage : l.stride * static_cast<size_t>(l.height);
    if (rle && bitsSize == 0) return std::nullopt;
  }
  DibImage img;
  img.width = l.width;
  img.height = l.height;
  img.bpp = l.bpp;
  // The table is the last part of the header, so its start is found by stepping back from the end
  // by its own length.
  const auto* table = reinterpret_cast<const uint8_t*>(info) + l.headerBytes -
                      static_cast<size_t>(l.colors) * (usage == DIB_PAL_COLORS ? 2 : l.core ? 3 : 4);
  for (int i = 0; i < l.colors; ++i) {
    uint32_t rgb = 0;
    if (usage == DIB_PAL_COLORS) {
      WORD index;
      std::memcpy(&index, table + i * 2, 2);
      // An index past the palette, or no palette at all, gives black.
      if (palette && index < palette->size()) {
        const PALETTEENTRY& e = (*palette)[index];
        rgb = (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
      }
    } else {
      const uint8_t* q = table + i * (l.core ? 3 : 4);
      rgb = (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
    }
    img.table.push_back(rgb);
  }
  const size_t count = static_cast<size_t>(l.width) * static_cast<size_t>(l.height);
  img.pixels.assign(count, 0);
  if (l.bpp <= 8) img.indices.assign(count, 0);
  // Runs and deltas can lead outside the picture; such pixels are dropped here. The row is flipped
  // because the output has its top row first.
  auto put = [&](int x, int row, int index) {  // row counts from the bottom
    if (x < 0 || x >= l.width || row < 0 || row >= l.height) return;
    const size_t at = static_cast<size_t>(l.height - 1 - row) * static_cast<size_t>(l.width) + static_cast<size_t>(x);
    img.indices[at] = static_cast<uint8_t>(index);
    // An index beyond the table is kept as it is, but its pixel becomes black.
    img.pixels[at] = static_cast<size_t>(index) < img.table.size() ? img.table[static_cast<size_t>(index)] : 0;
  };
  if (rle) {
    const bool four = l.compression == BI_RLE4;
    int x = 0, row = 0;
    size_t i = 0;
    // Every code is a pair of bytes, so a lone last byte ends the decoding. Pixels the data skips
    // keep index 0 and colour 0.
    while (i + 1 < bitsSize && row < l.height) {
      const uint8_t n = bits[i], v = bits[i + 1];
      i += 2;
      if (n > 0) {  // a run of n pixels
        // A four-bit run alternates the two halves of the byte, high half first: 0x5A with n = 3
        // gives 5, 10, 5.
        for (int k = 0; k < n && x < l.width; ++k, ++x)
          put(x, row, four ? ((k & 1) ? (v & 0x0F) : (v >> 4)) : v);
        continue;
      }
      if (v == 0) {  // end of line
        x = 0;
        ++row;
      } else if (v == 1) {  // end of bitmap
        break;
      } else if (v == 2) {  // delta
        if (i + 1 >= bitsSize) break;
        x += bits[i];
        row += bits[i + 1];
        i += 2;
      } else {  // v literal pixels, padded to a word
        const size_t bytes = four ? (static_cast<size_t>(v) + 1) / 2 : v;
        // A literal block cut short ends the decoding, and the pixels so far are kept.
        if (i + bytes > bitsSize) break;
        for (int k = 0; k < v; ++k, ++x) {
          if (x >= l.width) continue;
          const uint8_t b = bits[i + (four ? static_cast<size_t>(k) / 2 : static_cast<size_t>(k))];
          put(x, row, four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
        }
        // The padding is skipped too: 5 literal pixels of four bits take 3 bytes, so i moves on by
        // 4.
        i += (bytes + 1) & ~static_cast<size_t>(1);
      }
    }
    return img;
  }
  // Only whole rows present in the data are read; the rest of the picture stays 0.
  const size_t rows = std::min<size_t>(static_cast<size_t>(l.height), bitsSize / l.stride);
  for (size_t r = 0; r < rows; ++r) {
    const uint8_t* src = bits + r * l.stride;
    // put counts rows from the bottom, so the first row of a top-down picture of height 10 becomes
    // row 9, which at0 turns back into output row 0.
    const int row = l.topDown ? l.height - 1 - static_cast<int>(r) : static_cast<int>(r);
    const size_t at0 = static_cast<size_t>(l.height - 1 - row) * static_cast<size_t>(l.width);
    for (int x = 0; x < l.width; ++x) {
      switch (l.bpp) {
        // The leftmost pixel sits in the highest bit of its byte.
        case 1: put(x, row, (src[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: put(x, row, (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)); break;
        case 8: put(x, row, src[x]); break;
        case 16: {
          const uint32_t v = src[x * 2] | (static_cast<uint32_t>(src[x * 2 + 1]) << 8);
          img.pixels[at0 + static_cast<size_t>(x)] = (ChannelToByte(v, l.masks[0]) << 16) |
                                                     (ChannelToByte(v, l.masks[1]) << 8) |
                                                     ChannelToByte(v, l.masks[2]);
          break;
        }
        case 24: {
          const uint8_t* p = src + x * 3;
          img.pixels[at0 + static_cast<size_t>(x)] =
              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
          break;
        }
        default: {
          uint32_t v;
          // Copying the bytes avoids an unaligned read, since the caller's buffer may start at any
          // address.
          std::memcpy(&v, src + x * 4, 4);
          img.pixels[at0 + static_cast<size_t>(x)] = (ChannelToByte(v, l.masks[0]) << 16) |
                                                     (ChannelToByte(v, l.masks[1]) << 8) |
                                                     ChannelToByte(v, l.masks[2]);
        }
      }
    }
  }
  return img;
}

}  // namespace winplat::gdi
