// Bitmaps, DIB sections and drawing DIBs onto DCs.
#include "gdi/blit.h"
#include "gdi/dib.h"

#include <winplat/kernel.h>

#include <cstring>

using namespace winplat::gdi;

namespace {

// Depth a bitmap made for this DC should have. A null handle or a DC with a surface gives 32, a DC
// with no bitmap selected gives 1, and 0 tells the caller that the handle is not a DC.
int CompatibleDepth(HDC handle) {
  if (handle == nullptr) return 32;
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  std::lock_guard lock(dc->mutex);
  if (dc->surface) return 32;
  return dc->state.bitmapObj ? dc->state.bitmapObj->bpp : 1;
}

// The caller holds dc.mutex. The result is a copy, so it can be used after the lock is released;
// it is empty when no palette is selected.
std::vector<PALETTEENTRY> SelectedPalette(Dc& dc) {
  return dc.state.paletteObj ? dc.state.paletteObj->entries : std::vector<PALETTEENTRY>{};
}

// Draws rows of a decoded DIB; (sx, sy) is its top-left in DIB coordinates (bottom-up as
// Windows counts them for the source rectangle).
int DrawDib(HDC handle, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
            const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop, size_t bitsSize) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  // Held through the Blit, so the palette, the canvas and the drawing state belong to the same
  // moment.
  std::lock_guard lock(dc->mutex);
  const auto palette = SelectedPalette(*dc);
  auto img = DecodeDib(info, bits, bitsSize, usage, &palette);
  if (!img) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Source rectangles count rows from the bottom of a bottom-up DIB.
  const bool topDown = info->bmiHeader.biSize != sizeof(BITMAPCOREHEADER) && info->bmiHeader.biHeight < 0;
  const int ah = std::abs(sh);
  // The decoded image has its top row first, so a bottom-up position is turned over. With height
  // 10, sy 2 and sh 3, top is 10 - 2 - 3 = 5: rows 5 to 7 are rows 4 to 2 counted from the bottom.
  const int top = topDown ? sy : img->height - sy - ah;
  SourcePixels source;
  source.width = std::abs(sw);
  source.height = ah;
  // Starts as zeros, which is what remains wherever the source rectangle reaches outside the
  // image.
  source.pixels.assign(static_cast<size_t>(source.width) * static_cast<size_t>(ah), 0);
  // A negative width runs left from sx, which is included: sx 5 and sw -3 cover columns 3 to 5.
  const int x0 = sw < 0 ? sx + sw + 1 : sx;
  for (int row = 0; row < ah; ++row)
    for (int col = 0; col < source.width; ++col) {
      const int ix = x0 + col, iy = top + row;
      if (ix < 0 || iy < 0 || ix >= img->width || iy >= img->height) continue;
      // Negative extents mirror here, so Blit gets a source of positive size. In the three-column
      // case above, column 3 lands at index 2 and column 5 at index 0.
      const int ox = sw < 0 ? source.width - 1 - col : col;
      const int oy = sh < 0 ? ah - 1 - row : row;
      source.pixels[static_cast<size_t>(oy) * static_cast<size_t>(source.width) + static_cast<size_t>(ox)] =
          img->pixels[static_cast<size_t>(iy) * static_cast<size_t>(img->width) + static_cast<size_t>(ix)];
    }
  Canvas canvas(*dc);
  Blit(canvas, dc->state, x, y, w, h, &source, rop);
  return ah;
}

// The shared pointer keeps the bitmap alive once the DC's lock is gone. The colour table functions
// then take the bitmap's own mutex, so they don't hold both locks at once.
std::shared_ptr<Bitmap> SelectedBitmap(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return nullptr;
  std::lock_guard lock(dc->mutex);
  return dc->state.bitmapObj;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || width > 65536 || height > 65536) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int bpp = static_cast<int>(bitsPerPixel);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty bitmap is not an error: the caller gets the stock bitmap's handle and nothing new is
  // inserted.
  if (width == 0 || height == 0) return static_cast<HBITMAP>(StockBitmapHandle());
  auto b = NewBitmap(width, height, bpp);
  if (bits != nullptr) {  // rows padded to 16 bits
    // Rows of 3 pixels at 24 bits take 72 bits, rounded up to 5 words or 10 bytes. The bitmap's
    // stride may differ, so each row is copied separately and limited to the shorter length.
    const size_t rowBytes = ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
      std::memcpy(b->RowBits(y), static_cast<const uint8_t*>(bits) + rowBytes * static_cast<size_t>(y),
                  std::min(rowBytes, static_cast<size_t>(b->stride)));
  }
  return static_cast<HBITMAP>(Insert(b));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  const int depth = CompatibleDepth(dc);
  if (depth == 0) return nullptr;
  if (width < 0 || height < 0 || width > 65536 || height > 65536) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (width == 0 || height == 0) return static_cast<HBITMAP>(StockBitmapHandle());
  // Only two depths come out of this: monochrome stays at 1 bit and everything else becomes 32.
  auto b = NewBitmap(width, height, depth == 1 ? 1 : 32);
  return static_cast<HBITMAP>(Insert(b));
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD /*offset*/) {
  // Cleared before any check, so a failing call leaves null rather than a stale pointer.
  if (bits) *bits = nullptr;
  auto layout = ReadLayout(info, usage);
  // Run-length data has no fixed place for a pixel, so it can't back memory that the caller writes
  // directly. Section handles are refused as well.
  if (!layout || section != nullptr || layout->compression == BI_RLE8 ||
      layout->compression == BI_RLE4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = NewBitmap(layout->width, layout->height, layout->bpp);
  b->dibSection = true;
  b->bottomUp = !layout->topDown;
  if (layout->bpp == 16 || layout->bpp == 32) std::copy(layout->masks, layout->masks + 3, b->masks);
  if (layout->bpp <= 8) {
    std::vector<PALETTEENTRY> palette;
    // With DIB_PAL_COLORS the table holds indexes into the DC's palette, so the colours can't be
    // resolved without it.
    if (usage == DIB_PAL_COLORS && dc != nullptr) {
      if (auto d = LookupDc(dc)) {
        std::lock_guard lock(d->mutex);
        palette = SelectedPalette(*d);
      }
    }
    // The colour table alone: decode a one-row stand-in to read it the one way.
    BITMAPINFOHEADER header = info->bmiHeader;
    // Header and colour table are copied because the height and compression are changed below, and
    // the caller's info must stay as it was. A height of 1 lets a single zeroed row satisfy the
    // decoder.
    std::vector<uint8_t> copy(layout->headerBytes);
    std::memcpy(copy.data(), info, layout->headerBytes);
    if (!layout->core) {
      header.biHeight = 1;
      header.biCompression = BI_RGB;
      std::memcpy(copy.data(), &header, sizeof header);
    } else {
      // The core header has a 4-byte size and a 16-bit width, which puts its 16-bit height at
      // offset 6.
      WORD one = 1;
      std::memcpy(copy.data() + 6, &one, 2);
    }
    std::vector<uint8_t> row(layout->stride, 0);
    auto img = DecodeDib(reinterpret_cast<const BITMAPINFO*>(copy.data()), row.data(), row.size(),
                         usage, &palette);
    // The table is filled from 0xRRGGBB values, while RGBQUAD stores blue first: 0xFF8000 becomes
    // blue 0, green 0x80, red 0xFF.
    b->colors.clear();
    if (img)
      for (uint32_t rgb : img->table)
        b->colors.push_back(RGBQUAD{static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8),
                                    static_cast<BYTE>(rgb >> 16), 0});
  }
  HBITMAP handle = static_cast<HBITMAP>(Insert(b));
  // Points into the bitmap's own storage, so the caller's writes change the pixels directly. The
  // bitmap owns the memory, and the pointer must not be used after the bitmap is gone.
  if (bits) *bits = b->storage.data();
  return handle;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (header == nullptr) return nullptr;
  LONG width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // A core header keeps its sizes in 16-bit fields, so the values read above through the larger
  // layout don't apply and are replaced.
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, header, sizeof core);
    width = core.bcWidth;
    height = core.bcHeight;
  }
  // The depth follows the DC, not the header; the pixels are converted when they are drawn into
  // it.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  if (bitmap == nullptr || !(init & CBM_INIT) || bits == nullptr || info == nullptr) return bitmap;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetDIBitsToDevice(memory, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), bits, info, usage);
  // The earlier object goes back first, so the new bitmap is no longer selected when the DC is
  // deleted and the caller receives it free.
  SelectObject(memory, old);
  DeleteDC(memory);
  return bitmap;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  auto b = SelectedBitmap(dc);
  if (!b || !b->dibSection || b->bpp > 8 || colors == nullptr) return 0;
  std::lock_guard lock(b->mutex);
  if (start >= b->colors.size()) return 0;
  // The start was checked above, so the subtraction can't wrap. With 256 colours, start 250 and
  // count 10, only 6 are copied.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(b->colors.size()) - start);
  std::copy(b->colors.begin() + start, b->colors.begin() + start + n, colors);
  return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
  auto b = SelectedBitmap(dc);
  if (!b || !b->dibSection || b->bpp > 8 || colors == nullptr) return 0;
  std::lock_guard lock(b->mutex);
  if (start >= b->colors.size()) return 0;
  const UINT n = std::min<UINT>(count, static_cast<UINT>(b->colors.size()) - start);
  // Replaces entries in place; the table keeps its length, and entries past its end are dropped.
  std::copy(colors, colors + n, b->colors.begin() + start);
  return n;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  auto layout = ReadLayout(info, usage);
  if (!layout || bits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The bits hold scanLines rows from startScan on (counted from the bottom).
  if (layout->compression == BI_RGB || layout->compression == BI_BITFIELDS) {
    const UINT lines = std::min<UINT>(scanLines, static_cast<UINT>(layout->height));
    std::vector<uint8_t> header(layout->headerBytes);
    std::memcpy(header.data(), info, layout->headerBytes);
    // DrawDib places the source rectangle within the whole image, so a band of rows is first put
    // at its position in a full-height buffer.
    std::vector<uint8_t> full(layout->stride * static_cast<size_t>(layout->height), 0);
    for (UINT i = 0; i < lines; ++i) {
      const UINT row = startScan + i;  // bottom-up index in the whole image
      // Rows beyond the image are dropped: with height 10, startScan 8 and 5 lines, only rows 8
      // and 9 are copied.
      if (row >= static_cast<UINT>(layout->height)) break;
      const size_t target = layout->topDown ? static_cast<size_t>(layout->height) - 1 - row : row;
      std::memcpy(full.data() + target * layout->stride,
                  static_cast<const uint8_t*>(bits) + static_cast<size_t>(i) * layout->stride,
                  layout->stride);
    }
    DrawDib(dc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), xSrc, ySrc,
            static_cast<int>(width), static_cast<int>(height), full.data(),
            reinterpret_cast<const BITMAPINFO*>(header.data()), usage, SRCCOPY, full.size());
    return static_cast<int>(lines);
  }
  // Compressed rows vary in length and can't be placed one by one, so the whole stream is passed
  // on and startScan and scanLines play no part.
  return DrawDib(dc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), xSrc, ySrc,
                 static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY, 0);
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  // The result is the absolute source height, or 0 on failure, whatever the size of the
  // destination.
  return DrawDib(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits,
                 info, usage, rop, 0);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
  auto b = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
  // The DC only has to exist; its palette and its selected bitmap are not used.
  if (!b || info == nullptr || !LookupDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard lock(b->mutex);
  BITMAPINFOHEADER& h = info->bmiHeader;
  // A zero bit count is a query: the caller reads the format from the header, sizes a buffer and
  // calls again.
  if (h.biBitCount == 0) {  // fill in the header only
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(b->stride * b->height);
    h.biClrUsed = 0;
    return 1;
  }
  if (bits == nullptr || usage != DIB_RGB_COLORS) return static_cast<int>(b->height);
  const int bpp = h.biBitCount;
  if (bpp != 24 && bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool topDown = h.biHeight < 0;
  // Rows are padded to 32 bits: 3 pixels at 24 bits are 9 bytes in a stride of 12. The padding
  // bytes are left unwritten.
  const size_t stride = ((static_cast<size_t>(b->width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
  UINT done = 0;
  for (UINT i = 0; i < lines; ++i) {
    const UINT row = start + i;  // from the bottom
    if (row >= static_cast<UINT>(b->height)) break;
    // For a height of 10, row 0 is y 9 in bottom-up output and y 0 in top-down output.
    const int y = topDown ? static_cast<int>(row) : b->height - 1 - static_cast<int>(row);
    // Indexed by i and not by row, so the first row asked for lands at the start of the buffer
    // whatever start is.
    uint8_t* out = static_cast<uint8_t*>(bits) + stride * i;
    for (int x = 0; x < b->width; ++x) {
      const uint32_t rgb = b->Get(x, y);
      uint8_t* p = out + x * (bpp / 8);
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
      if (bpp == 32) p[3] = 0;
    }
    ++done;
  }
  // Counts the rows written, which can be fewer than asked: height 10, start 8 and 5 lines give 2.
  return static_cast<int>(done);
}
