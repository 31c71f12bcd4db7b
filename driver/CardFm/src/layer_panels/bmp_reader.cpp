/*
 * Turns a bitmap, from disk or from memory, into grey values on the caller's plane. ReadFile loads
 * the whole file and hands it to Place, where CheckBmp validates the headers before a pixel is
 * touched. PlaceImage then works out the geometry and calls back into DecodeSpan for one run of
 * pixels at a time. Both buffers persist between calls, so calls on one reader must not overlap.
 */
#include "layer_panels/bmp_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "layer_panels/bmp_format.h"
#include "layer_panels/image_placement.h"
#include "unique_handle.h"

namespace {

// A bitmap whose headers passed the checks; every row it names lies inside the file.
struct CheckedBmp {
  const BYTE* rows;  // the file's first row, the image's bottom row
  INT64 rowBytes;
  INT64 width;
  INT64 height;
  int bits;
  BYTE paletteGrey[256];  // luma of each palette entry; 0 past the palette's end
};

bool IsKnownHeaderSize(DWORD size) {
  switch (size) {
    case 40:   // the information header
    case 52:   // with colour masks
    case 56:   // with colour and alpha masks
    case 108:  // version 4
    case 124:  // version 5
      return true;
    default:
      return false;
  }
}

bool IsKnownBitCount(WORD bits) {
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// The weights add up to 1024, so the shift divides by their sum: white gives 261120 >> 10 = 255,
// and no input overflows a byte.
BYTE Luma(BYTE blue, BYTE green, BYTE red) {
  return static_cast<BYTE>((117 * blue + 601 * green + 306 * red) >> 10);
}

std::optional<CheckedBmp> CheckBmp(const BYTE* file, size_t size) {
  BmpFileHeader fileHeader;
  BmpInfoHeader info;
  if (file == nullptr || size < sizeof fileHeader + sizeof info) return std::nullopt;
  std::memcpy(&fileHeader, file, sizeof fileHeader);
  std::memcpy(&info, file + sizeof fileHeader, sizeof info);

  // A positive width also keeps rowBytes at 4 or more, so the division below is never by zero.
  // Bitmaps stored top row first have a negative height and are refused, because rows are numbered
  // from the bottom.
  if (fileHeader.Type != kBmpSignature || !IsKnownHeaderSize(info.HeaderSize) ||
      !IsKnownBitCount(info.BitCount) || info.Compression != kBmpUncompressed || info.Width <= 0 ||
      info.Height <= 0)
    return std::nullopt;

  const INT64 paletteStart = INT64{sizeof fileHeader} + info.HeaderSize;
  INT64 paletteEntries = 0;
  if (info.BitCount <= 8) {
    // The cap keeps the palette loop inside paletteGrey: an 8-bit file that claims 1000 colours
    // gets 256.
    const INT64 most = INT64{1} << info.BitCount;
    paletteEntries = info.ColorsUsed == 0 ? most : std::min<INT64>(info.ColorsUsed, most);
  }
  const INT64 fileSize = static_cast<INT64>(size);
  const INT64 pixelStart = fileHeader.PixelStart;
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 =
  // 16 bytes.
  const INT64 rowBytes = (INT64{info.Width} * info.BitCount + 31) / 32 * 4;
  // The palette must end before the pixels and the pixels must start within the file, which bounds
  // the palette reads too. Dividing the remaining bytes avoids Height * rowBytes, which could
  // overflow even 64 bits.
  if (pixelStart < paletteStart + paletteEntries * INT64{kBmpPaletteEntryBytes} ||
      pixelStart > fileSize || info.Height > (fileSize - pixelStart) / rowBytes)
    return std::nullopt;

  CheckedBmp bmp{.rows = file + pixelStart,
                 .rowBytes = rowBytes,
                 .width = info.Width,
                 .height = info.Height,
                 .bits = info.BitCount,
                 .paletteGrey = {}};
  for (INT64 i = 0; i < paletteEntries; ++i) {
    const BYTE* entry = file + paletteStart + i * INT64{kBmpPaletteEntryBytes};
    bmp.paletteGrey[i] = Luma(entry[0], entry[1], entry[2]);
  }
  return bmp;
}

// Grey values of columns first .. first + count - 1 of file row `row`.
void DecodeSpan(const CheckedBmp& bmp, INT64 row, INT64 first, INT64 count, BYTE* out) {
  const BYTE* pixels = bmp.rows + row * bmp.rowBytes;
  switch (bmp.bits) {
    case 1:
      for (INT64 i = 0; i < count; ++i) {
        const INT64 x = first + i;
        // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
        const int bit = (pixels[x >> 3] >> (7 - (x & 7))) & 1;
        out[i] = bmp.paletteGrey[bit ? 0 : 1];
      }
      return;
    case 8:
      for (INT64 i = 0; i < count; ++i) out[i] = bmp.paletteGrey[pixels[first + i]];
      return;
    case 24:
      for (INT64 i = 0; i < count; ++i) {
        const BYTE* bgr = pixels + (first + i) * 3;
        out[i] = static_cast<BYTE>(255 - Luma(bgr[0], bgr[1], bgr[2]));
      }
      return;
    default:
      // The zeros must be written, since out may be the span buffer, which still holds values from
      // an earlier run.
      std::memset(out, 0, static_cast<size_t>(count));
      return;
  }
}

}  // namespace

int BmpReader::Place(const BYTE* file, size_t size, BYTE* dst, UINT32 width, UINT32 height,
                     int mirror) {
  const std::optional<CheckedBmp> bmp = CheckBmp(file, size);
  if (!bmp || dst == nullptr) return 0;
  try {
    // A quarter turn decodes runs along the plane's height, so the span must hold the longer side.
    span_.resize(std::max(width, height));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  layer_panels::PlaceImage(bmp->width, bmp->height, dst, width, height, mirror != 0, span_.data(),
                           [&](INT64 row, INT64 first, INT64 count, BYTE* out) {
                             DecodeSpan(*bmp, row, first, count, out);
                           });
  return 1;
}

int BmpReader::ReadFile(LPCWSTR path, BYTE* dst, UINT32 width, UINT32 height, int mirror) {
  if (path == nullptr || path[0] == 0) return 0;
  UniqueFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 0;
  LARGE_INTEGER size{};
  bool read = GetFileSizeEx(file.Get(), &size) && size.QuadPart >= 0;
  if (read) {
    try {
      file_.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      read = false;
    }
  }
  size_t have = 0;
  while (read && have < file_.size()) {
    // The API takes a 32-bit count, so larger files are read in steps of at most 1 GiB.
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(file_.size() - have, 1u << 30));
    DWORD got = 0;
    // A successful read of 0 bytes means the file ended early; counting it as failure also keeps
    // the loop from running forever.
    read = ::ReadFile(file.Get(), file_.data() + have, ask, &got, nullptr) && got != 0;
    have += got;
  }
  file.Reset();
  return read ? Place(file_.data(), file_.size(), dst, width, height, mirror) : 0;
}
