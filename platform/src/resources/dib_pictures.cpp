// Bitmaps and icon images decoded from resource bytes into GDI objects.
#include "pictures.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace winplat::resources {
namespace {

// Copies the bytes because a pointer into resource data need not be aligned for a DWORD.
DWORD Get32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

// Header and colour-table bytes of a packed DIB; 0 when malformed.
DWORD HeaderBytes(const BYTE* dib, DWORD size) {
  if (size < sizeof(BITMAPCOREHEADER)) return 0;
  const DWORD headerSize = Get32(dib);
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, dib, sizeof core);
    // The old core header has three-byte colour entries and no colour count, so the depth decides:
    // 8 bits give 12 + 256 * 3 = 780 bytes.
    const DWORD colors = core.bcBitCount <= 8 ? 1u << core.bcBitCount : 0;
    return headerSize + colors * 3;
  }
  if (headerSize < sizeof(BITMAPINFOHEADER) || size < headerSize) return 0;
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib, sizeof header);
  DWORD colors = header.biClrUsed;
  // A zero count means the full table for the depth, so an 8-bit image with a 40-byte header takes
  // 40 + 256 * 4 = 1064 bytes. The limit of 256 also keeps the sum from overflowing.
  if (!colors && header.biBitCount <= 8) colors = 1u << header.biBitCount;
  if (colors > 256) return 0;
  // Only the plain 40-byte header is followed by three separate colour masks; larger headers hold
  // the masks inside themselves.
  const DWORD masks = header.biCompression == BI_BITFIELDS && headerSize == sizeof header ? 12 : 0;
  return headerSize + masks + colors * 4;
}

}  // namespace

HBITMAP BitmapFromPackedDib(const BYTE* dib, DWORD size, bool dibSection) {
  const DWORD headerBytes = HeaderBytes(dib, size);
  // HeaderBytes does not compare the colour table with the size, so this check must come before
  // the pixel pointer is used.
  if (!headerBytes || headerBytes >= size) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
  const BYTE* bits = dib + headerBytes;
  // Without a section, GDI makes a device-dependent bitmap and converts the pixels itself.
  if (!dibSection) return CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  const bool core = Get32(dib) == sizeof(BITMAPCOREHEADER);
  const bool plain = core || info->bmiHeader.biCompression == BI_RGB ||
                     info->bmiHeader.biCompression == BI_BITFIELDS;
  if (plain) {
    void* target = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &target, nullptr, 0);
    if (!bitmap) return nullptr;
    LONG width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
    WORD depth = info->bmiHeader.biBitCount;
    // A core header keeps 16-bit dimensions at other offsets, so the values read through the
    // larger header are replaced.
    if (core) {
      BITMAPCOREHEADER header;
      std::memcpy(&header, dib, sizeof header);
      width = header.bcWidth;
      height = header.bcHeight;
      depth = header.bcBitCount;
    }
    // DIB rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes, and (120 + 31) / 32 *
    // 4 gives 16.
    const size_t stride = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
    const size_t bytes = stride * static_cast<size_t>(height < 0 ? -height : height);
    // The smaller size wins, so truncated resource data is not read past its end.
    std::memcpy(target, bits, std::min<size_t>(bytes, size - headerBytes));
    return bitmap;
  }
  // A compressed DIB unpacks into a section of the same depth.
  std::vector<BYTE> copy(dib, dib + headerBytes);
  BITMAPINFOHEADER header;
  std::memcpy(&header, copy.data(), sizeof header);
  // A section cannot be created with run-length compression, so the copied header asks for plain
  // pixels. The colour table behind it stays, and the original header still describes the packed
  // source to SetDIBitsToDevice.
  header.biCompression = BI_RGB;
  header.biSizeImage = 0;
  std::memcpy(copy.data(), &header, sizeof header);
  void* target = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(copy.data()), DIB_RGB_COLORS,
                                    &target, nullptr, 0);
  if (!bitmap) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(info->bmiHeader.biWidth), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), bits, info, DIB_RGB_COLORS);
  // The bitmap must leave the device context before the context is deleted, since the caller
  // receives it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// Reads one icon image, either PNG or DIB, into top-down 32-bit pixels plus a transparency flag
// for each pixel. On failure the output may already be partly filled, so callers should use it
// only after true.
bool DecodeIconImage(const BYTE* bits, DWORD size, IconPixels& out) {
  static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(bits, kPng, 8) == 0) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bits, size)) return false;
    // The format is set after the begin call, which fills in the format of the file itself. BGRA
    // bytes read as 0xAARRGGBB in a little-endian integer.
    image.format = PNG_FORMAT_BGRA;
    // The size is checked before the pixel buffer is allocated, which limits it to 1024 * 1024 * 4
    // bytes, or 4 MiB.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
      png_image_free(&image);
      return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
    if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
      png_image_free(&image);
      return false;
    }
    out.hasAlpha = true;
    out.transparent.assign(out.argb.size(), false);
    // A PNG has no separate mask, so only pixels with alpha 0 are flagged; partly transparent ones
    // keep their alpha.
    for (size_t i = 0; i < out.argb.size(); ++i) out.transparent[i] = (out.argb[i] >> 24) == 0;
    return true;
  }
  // A DIB whose height counts the colour image and the AND mask below it.
  if (size < sizeof(BITMAPINFOHEADER) || Get32(bits) < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, bits, sizeof header);
  const DWORD headerBytes = HeaderBytes(bits, size);
  // The height limit is twice the width limit because the stored height covers both images.
  if (!headerBytes || header.biWidth <= 0 || header.biWidth > 1024 || header.biHeight <= 0 ||
      header.biHeight > 2048 || header.biCompression != BI_RGB)
    return false;
  const int width = header.biWidth, height = header.biHeight / 2;
  const size_t colorStride = ((static_cast<size_t>(width) * header.biBitCount + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t colorBytes = colorStride * height;
  // A 32 by 32 icon of 4 bits has a stored height of 64 and needs 104 bytes of header and colours,
  // 512 of pixels and 128 of mask, 744 in all.
  if (headerBytes + colorBytes + maskStride * height > size) return false;
  // The colour image through GDI, so that every depth decodes the one way.
  std::vector<BYTE> copy(bits, bits + headerBytes);
  // The copied header gets the halved height, so GDI does not take the mask for part of the colour
  // image.
  header.biHeight = height;
  header.biSizeImage = 0;
  std::memcpy(copy.data(), &header, sizeof header);
  BITMAPINFO target = {};
  target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  target.bmiHeader.biWidth = width;
  // A negative height makes the section top-down, matching the row order of the output.
  target.bmiHeader.biHeight = -height;
  target.bmiHeader.biPlanes = 1;
  target.bmiHeader.biBitCount = 32;
  target.bmiHeader.biCompression = BI_RGB;
  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<size_t>(width) * height, 0);
  const BYTE* colorBits = bits + headerBytes;
  // Direct copying keeps the fourth byte as alpha. The source is stored bottom-up, so with height
  // 32 output row 0 comes from stored row 31.
  if (header.biBitCount == 32) {
    for (int y = 0; y < height; ++y)
      std::memcpy(&out.argb[static_cast<size_t>(y) * width], colorBits + colorStride * (height - 1 - y),
                  static_cast<size_t>(width) * 4);
  } else {
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!section) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), colorBits, reinterpret_cast<const BITMAPINFO*>(copy.data()),
                      DIB_RGB_COLORS);
    std::memcpy(out.argb.data(), pixels, out.argb.size() * 4);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    // The top byte of the section's pixels carries no alpha from these depths, so it is cleared
    // and hasAlpha below comes out false.
    for (uint32_t& p : out.argb) p &= 0x00FFFFFF;
  }
  out.hasAlpha = false;
  for (uint32_t p : out.argb) out.hasAlpha = out.hasAlpha || (p >> 24) != 0;
  const BYTE* mask = colorBits + colorBytes;
  out.transparent.assign(out.argb.size(), false);
  for (int y = 0; y < height; ++y) {
    // The mask is bottom-up as well, with the leftmost pixel in the highest bit: x = 10 is bit 5
    // of byte 1. A set bit means transparent.
    const BYTE* row = mask + maskStride * (height - 1 - y);
    for (int x = 0; x < width; ++x)
      out.transparent[static_cast<size_t>(y) * width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
  }
  return true;
}

// Builds an icon of the requested size; a zero or negative cx or cy takes that dimension from the
// image.
HICON IconFromPixels(const IconPixels& pixels, int cx, int cy) {
  const int width = cx > 0 ? cx : pixels.width;
  const int height = cy > 0 ? cy : pixels.height;
  if (width <= 0 || height <= 0 || pixels.width <= 0 || pixels.height <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color) return nullptr;
  // CreateBitmap expects rows padded to two bytes, not four as in a DIB: a width of 33 gives 6
  // bytes here, where a DIB mask row takes 8.
  const size_t maskStride = ((static_cast<size_t>(width) + 15) / 16) * 2;
  std::vector<BYTE> mask(maskStride * height, 0);
  auto* out = static_cast<uint32_t*>(bits);
  // Nearest pixel when scaling.
  for (int y = 0; y < height; ++y) {
    // Scaling 32 rows to 16 takes row 10 for y = 5. Rounding down keeps the source index below the
    // source height, and the 64-bit product cannot overflow.
    const int sy = static_cast<int>(static_cast<int64_t>(y) * pixels.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * pixels.width / width);
      const size_t from = static_cast<size_t>(sy) * pixels.width + sx;
      out[static_cast<size_t>(y) * width + x] = pixels.argb[from];
      if (pixels.transparent[from]) mask[maskStride * y + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  HBITMAP monochrome = CreateBitmap(width, height, 1, 1, mask.data());
  ICONINFO icon = {TRUE, 0, 0, monochrome, color};
  HICON result = monochrome ? CreateIconIndirect(&icon) : nullptr;
  // CreateIconIndirect makes its own copies of the bitmaps, so both are deleted here whether or
  // not it succeeded.
  DeleteObject(color);
  if (monochrome) DeleteObject(monochrome);
  return result;
}

}  // namespace winplat::resources
