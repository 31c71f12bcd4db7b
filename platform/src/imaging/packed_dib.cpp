#include <imagekit.h>

#include <cstring>

HGLOBAL KitImage::ExportPackedDib() const {
  const DWORD size = PackedSize();
  if (size == 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  auto* out = static_cast<BYTE*>(GlobalLock(block));
  if (!out) {
    GlobalFree(block);
    return nullptr;
  }
  const bool indexed = bitsPerPixel_ == 8;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = static_cast<LONG>(width_);
  header.biHeight = static_cast<LONG>(height_);
  header.biPlanes = 1;
  header.biBitCount = bitsPerPixel_;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixels_.size());
  header.biClrUsed = indexed ? 256 : 0;
  std::memcpy(out, &header, sizeof header);
  out += sizeof header;
  if (indexed) {
    std::memcpy(out, palette_.data(), sizeof palette_);
    out += sizeof palette_;
  }
  std::memcpy(out, pixels_.data(), pixels_.size());
  GlobalUnlock(block);
  return block;
}
