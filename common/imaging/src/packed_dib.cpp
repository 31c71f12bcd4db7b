/*
 * Lays the image out as one contiguous block, moving the destination past each part as it is
 * written; the single capacity check up front covers all the copies.
 */
#include <imagekit.h>

#include <cstring>

bool KitImage::WritePackedDib(BYTE* destination, size_t capacity) const {
  const DWORD size = PackedSize();
  if (size == 0 || !destination || capacity < size) return false;
  const bool indexed = bitsPerPixel_ == 8;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = static_cast<LONG>(width_);
  // A positive height declares the rows bottom row first, which is how they are stored.
  header.biHeight = static_cast<LONG>(height_);
  header.biPlanes = 1;
  header.biBitCount = bitsPerPixel_;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixels_.size());
  header.biClrUsed = indexed ? 256 : 0;
  std::memcpy(destination, &header, sizeof header);
  destination += sizeof header;
  if (indexed) {
    std::memcpy(destination, palette_.data(), sizeof palette_);
    destination += sizeof palette_;
  }
  std::memcpy(destination, pixels_.data(), pixels_.size());
  return true;
}
