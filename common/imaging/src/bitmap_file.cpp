// KitImage::Load: uncompressed 8- and 24-bit bitmap files, every header field checked before
// it is used.
#include <imagekit.h>
#include <unique_handle.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr size_t kFileHeaderSize = 14;  // "BM", file size, two reserved words, pixel offset
constexpr size_t kInfoOffset = kFileHeaderSize;
// Also keeps the size within the DWORD that ReadFile takes.
constexpr uint64_t kLargestFile = 1ull << 30;

template <typename T>
T ReadAt(const std::vector<BYTE>& bytes, size_t offset) {
  // Copied bytewise because header fields may be unaligned, such as the pixel offset at byte 10.
  // The caller must have checked that the whole value lies inside the buffer.
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

bool ReadWholeFile(const WCHAR* path, std::vector<BYTE>* bytes) {
  const UniqueFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD high = 0;
  const DWORD low = GetFileSize(file.Get(), &high);
  const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  bool read = low != INVALID_FILE_SIZE && size <= kLargestFile;
  if (read) {
    bytes->resize(size);
    DWORD got = 0;
    // A short read counts as failure, so later checks can rely on the buffer's size.
    read =
        ReadFile(file.Get(), bytes->data(), static_cast<DWORD>(size), &got, nullptr) && got == size;
  }
  return read;
}

}  // namespace

bool KitImage::Load(const WCHAR* path) {
  if (!path) return false;
  std::vector<BYTE> file;
  if (!ReadWholeFile(path, &file)) return false;
  // Both headers, 54 bytes together, must be present before any field is read.
  if (file.size() < kFileHeaderSize + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
    return false;
  const auto pixelOffset = ReadAt<DWORD>(file, 10);
  const auto info = ReadAt<BITMAPINFOHEADER>(file, kInfoOffset);
  if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biPlanes != 1 ||
      info.biCompression != BI_RGB || (info.biBitCount != 8 && info.biBitCount != 24) ||
      info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == std::numeric_limits<LONG>::min())
    return false;
  const auto width = static_cast<uint64_t>(info.biWidth);
  const bool topDown = info.biHeight < 0;
  const uint64_t height = topDown ? -static_cast<int64_t>(info.biHeight) : info.biHeight;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16 bytes, 15 of
  // them used. A positive width keeps this above zero for the division below.
  const uint64_t rowLength = (width * info.biBitCount + 31) / 32 * 4;
  const uint64_t tableAt = kInfoOffset + static_cast<uint64_t>(info.biSize);
  uint64_t entries = 0;
  if (info.biBitCount == 8) {
    // Zero means a full table of 256 colours.
    entries = info.biClrUsed == 0 ? 256 : info.biClrUsed;
    if (entries > 256) return false;
  }
  // The offset is compared with the file size before the subtraction, which would otherwise wrap.
  // Dividing the remaining bytes by the row length avoids a product that could overflow.
  if (tableAt + entries * sizeof(RGBQUAD) > pixelOffset || pixelOffset > file.size() ||
      height > (file.size() - pixelOffset) / rowLength)
    return false;

  // The kit keeps rows bottom row first.
  std::vector<BYTE> rows(rowLength * height);
  const BYTE* pixels = file.data() + pixelOffset;
  for (uint64_t y = 0; y < height; ++y) {
    // For a top-down file of 3 rows, output row 0 comes from file row 2.
    const uint64_t from = topDown ? height - 1 - y : y;
    std::memcpy(rows.data() + y * rowLength, pixels + from * rowLength, rowLength);
  }
  // Built apart from this image, so a failure leaves the current one untouched.
  KitImage loaded;
  if (!loaded.CreateFromPixels(rows.data(), static_cast<DWORD>(width), static_cast<DWORD>(height),
                               info.biBitCount, static_cast<DWORD>(rowLength)))
    return false;
  // Must follow CreateFromPixels, which resets the palette to the grey ramp; a shorter table
  // leaves the remaining entries grey.
  if (entries > 0) {
    std::vector<RGBQUAD> table(entries);
    std::memcpy(table.data(), file.data() + tableAt, entries * sizeof(RGBQUAD));
    loaded.SetPalette(table.data(), static_cast<DWORD>(entries));
  }
  *this = std::move(loaded);
  return true;
}
