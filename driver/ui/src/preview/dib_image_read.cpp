// The bitmap file reader: headers, colour table and rows, every read bounded by the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dib_image.h"

namespace {

// Decodes a Windows or OS/2 bitmap file into a bottom-up image of 8 or 24 bits. ReadDibFile drives
// the steps: the headers become a FileLayout, the layout is checked, the image is created, the
// colour table is read, and one of two row decoders fills the pixels. They share one ChunkReader,
// whose position carries over from step to step, so a part that need not follow the last one is
// sought first. The first failing step ends the read, which can leave the image created but only
// partly filled.
constexpr WORD kBitmapType = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kCoreHeaderBytes = 12;
constexpr DWORD kInfoHeaderBytes = 40;
constexpr UINT kChunkBytes = 12 * 1024;

uint16_t GetU16Le(const BYTE* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t GetU32Le(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads the file front to back in chunks; a read past its end fails.
class ChunkReader {
 public:
  explicit ChunkReader(HFILE file) : file_(file) {}

  // The file's length, or -1.
  LONG Length() {
    // A seek to the end returns the new position, which is the length. The rewind after it lets
    // ReadLayout start at the file header.
    const LONG end = _llseek(file_, 0, FILE_END);
    Seek(0);
    return end;
  }
  bool Seek(LONG offset) {
    // The buffered bytes belong to the old position; if they were kept, the next Read would return
    // them instead of those at the new offset.
    used_ = filled_ = 0;
    return offset >= 0 && _llseek(file_, offset, FILE_BEGIN) == offset;
  }
  bool Read(BYTE* to, size_t bytes) {
    // A request may span chunks: with 5 bytes left and 8 wanted, 5 are copied, the buffer is
    // refilled and 3 more follow. On failure the destination may already be partly written.
    while (bytes > 0) {
      if (used_ == filled_ && !Refill()) return false;
      const size_t n = std::min<size_t>(bytes, filled_ - used_);
      std::memcpy(to, chunk_.data() + used_, n);
      used_ += static_cast<UINT>(n);
      to += n;
      bytes -= n;
    }
    return true;
  }
  bool Skip(size_t bytes) {
    // Skipping goes through Read, so it fails at the end of the file, which a plain seek would
    // not.
    BYTE ignored[4];
    while (bytes > 0) {
      const size_t n = std::min<size_t>(bytes, sizeof ignored);
      if (!Read(ignored, n)) return false;
      bytes -= n;
    }
    return true;
  }
  bool Byte(BYTE* to) { return Read(to, 1); }

 private:
  bool Refill() {
    // A result of 0 means the end of the file. The counters change only on success, so after a
    // failure the buffer still counts as empty.
    const UINT got = _lread(file_, chunk_.data(), kChunkBytes);
    if (got == 0 || got == static_cast<UINT>(HFILE_ERROR)) return false;
    used_ = 0;
    filled_ = got;
    return true;
  }

  // Borrowed: the reader never closes it, the caller does.
  HFILE file_;
  std::vector<BYTE> chunk_ = std::vector<BYTE>(kChunkBytes);
  UINT used_ = 0;
  UINT filled_ = 0;
};

struct FileLayout {
  DWORD headerBytes = 0;  // 12 for the OS/2 core header
  LONG width = 0;
  LONG height = 0;
  int bitCount = 0;
  DWORD compression = BI_RGB;
  DWORD colorCount = 0;
  DWORD bitsOffset = 0;
  bool core() const { return headerBytes == kCoreHeaderBytes; }
};

// Takes the fields as the file gives them; ReadDibFile checks size, depth and compression
// afterwards.
bool ReadLayout(ChunkReader& reader, FileLayout* layout) {
  BYTE fileHeader[kFileHeaderBytes];
  if (!reader.Read(fileHeader, sizeof fileHeader) || GetU16Le(fileHeader) != kBitmapType)
    return false;
  layout->bitsOffset = GetU32Le(fileHeader + 10);

  BYTE info[kInfoHeaderBytes] = {};
  if (!reader.Read(info, 4)) return false;
  layout->headerBytes = GetU32Le(info);
  if (layout->headerBytes < 13) {
    if (layout->headerBytes != kCoreHeaderBytes || !reader.Read(info + 4, kCoreHeaderBytes - 4))
      return false;
    // The core header has unsigned 16-bit sizes and no compression or colour count, so those two
    // keep their defaults.
    layout->width = GetU16Le(info + 4);
    layout->height = GetU16Le(info + 6);
    layout->bitCount = GetU16Le(info + 10);
  } else {
    // A header between the two sizes would put the colour table inside it.
    if (layout->headerBytes < kInfoHeaderBytes || !reader.Read(info + 4, kInfoHeaderBytes - 4))
      return false;
    layout->width = static_cast<LONG>(GetU32Le(info + 4));
    // The sign is kept: a negative height, which marks rows stored top first, is refused later by
    // the check for sizes below 1.
    layout->height = static_cast<LONG>(GetU32Le(info + 8));
    layout->bitCount = GetU16Le(info + 14);
    layout->compression = GetU32Le(info + 16);
    layout->colorCount = GetU32Le(info + 32);
  }
  // A count of zero stands for the full table of the depth: 16 entries for 4 bits, 256 for 8.
  if (layout->bitCount == 24) {
    layout->colorCount = 0;
  } else if (layout->colorCount == 0 && layout->bitCount <= 8) {
    layout->colorCount = 1U << layout->bitCount;
  }
  // ReadColorTable writes this many entries without a check of its own, so the count must not
  // exceed a 256-entry table.
  layout->colorCount = std::min<DWORD>(layout->colorCount, 256);
  return true;
}

// Whether the image of `imageBits` can take the file's depth and compression.
bool DepthFits(const FileLayout& layout, int imageBits) {
  // The image has 8 bits for every depth but 24, so a 4-bit file is accepted through the second
  // test and widened to one byte per pixel.
  if (layout.bitCount == imageBits) {
    return layout.compression == BI_RGB || (imageBits == 8 && layout.compression == BI_RLE8);
  }
  return layout.bitCount == 4 && imageBits == 8 &&
         (layout.compression == BI_RGB || layout.compression == BI_RLE4);
}

bool ReadColorTable(ChunkReader& reader, const FileLayout& layout, DibImage* image) {
  if (image->ColorCount == 0) return true;
  const DWORD entryBytes = layout.core() ? 3 : 4;
  // The table follows the info header at its stated length: at 14 + 12 = 26 for the core header,
  // at 14 + 40 = 54 for the usual one. Seeking also passes over any header bytes beyond the 40
  // that were read.
  if (!reader.Seek(static_cast<LONG>(kFileHeaderBytes + layout.headerBytes))) return false;
  for (DWORD i = 0; i < layout.colorCount; ++i) {
    BYTE entry[4] = {};
    if (!reader.Read(entry, entryBytes)) return false;
    image->ColorTable[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
  }
  image->ColorCount = static_cast<LONG>(layout.colorCount);
  image->Header->biClrUsed = layout.colorCount;
  image->Header->biClrImportant = layout.colorCount;
  image->UpdateGreyFlag();
  return true;
}

bool ReadPlainRows(ChunkReader& reader, const FileLayout& layout, DibImage* image) {
  // Rows are rounded up to 4 bytes: 5 pixels of 4 bits are 20 bits, and (20 + 31) / 32 * 4 gives 4
  // bytes. This is the stride in the file; a widened 4-bit image has a longer one.
  const size_t fileStride = (static_cast<size_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
  std::vector<BYTE> row(fileStride);
  const LONG width = image->Width();
  for (LONG y = 0; y < image->Height(); ++y) {
    if (!reader.Read(row.data(), row.size())) return false;
    BYTE* to = image->Row(y);
    if (layout.bitCount == 4) {
      for (LONG x = 0; x < width; ++x) {
        // The high nibble is the left pixel of the pair.
        const BYTE pair = row[static_cast<size_t>(x) / 2];
        to[x] = (x & 1) ? (pair & 0x0F) : (pair >> 4);
      }
    } else {
      std::memcpy(to, row.data(), static_cast<size_t>(width) * (layout.bitCount / 8));
    }
  }
  return true;
}

// The BI_RLE8 and BI_RLE4 decoder: runs and literal groups are clipped to their row, rows
// past the image are not written. Ends at the end-of-bitmap escape or after the last row.
bool ReadRunLengthRows(ChunkReader& reader, const FileLayout& layout, DibImage* image) {
  const bool nibbles = layout.compression == BI_RLE4;
  const LONG width = image->Width();
  const LONG height = image->Height();
  // The write position. Like Row, y counts from the bottom row, so rows are stored in file order.
  LONG x = 0;
  LONG y = 0;
  auto put = [&](BYTE value) {
    if (x < width) image->Row(y)[x] = value;
    ++x;
  };
  while (y < height) {
    BYTE pair[2];
    if (!reader.Read(pair, 2)) return false;
    const int count = pair[0];
    if (count > 0) {
      // A 4-bit run alternates the two nibbles: the count 5 with the byte 0x12 gives 1, 2, 1, 2,
      // 1. A run never wraps; the position stays at the row's end until an end-of-line escape.
      for (int i = 0; i < count && x < width; ++i)
        put(nibbles ? ((i & 1) ? (pair[1] & 0x0F) : (pair[1] >> 4)) : pair[1]);
      continue;
    }
    switch (pair[1]) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // delta
        return false;
      default: {
        const int literal = pair[1];
        // Groups are padded to an even length: 5 literal nibbles take 3 bytes and 1 to skip. The
        // whole group is read even when clipped, or the next pair would be taken from its middle.
        const size_t bytes = nibbles ? (static_cast<size_t>(literal) + 1) / 2 : literal;
        BYTE data[256];
        if (!reader.Read(data, bytes) || !reader.Skip(bytes & 1)) return false;
        for (int i = 0; i < literal && x < width; ++i)
          put(nibbles ? ((i & 1) ? (data[i / 2] & 0x0F) : (data[i / 2] >> 4)) : data[i]);
        break;
      }
    }
  }
  return true;
}

void FillGrey(HWND window) {
  if (!window) return;
  RECT client{};
  if (!GetClientRect(window, &client)) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  if (grey) {
    FillRect(dc, &client, grey);
    DeleteObject(grey);
  }
  ReleaseDC(window, dc);
}

}  // namespace

bool ReadDibFile(HFILE file, DibImage* image, HWND pictureWindow) {
  ChunkReader reader(file);
  const LONG fileBytes = reader.Length();
  if (fileBytes < 0) return false;
  FileLayout layout;
  if (!ReadLayout(reader, &layout)) return false;
  // This comes before the depth check, so a file refused for its depth still leaves the window
  // grey.
  if (layout.bitCount != 8) FillGrey(pictureWindow);

  const int imageBits = layout.bitCount == 24 ? 24 : 8;
  if (!DepthFits(layout, imageBits) || layout.width < 1 || layout.height < 1) return false;
  // Plain rows must all be in the file before their image is made.
  if (layout.compression == BI_RGB) {
    // The sum is done in 64 bits so that large sizes cannot wrap past the test. Run-length rows
    // have no fixed size and are bounded while they are decoded.
    const uint64_t fileStride =
        (static_cast<uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
    if (layout.bitsOffset + fileStride * static_cast<uint64_t>(layout.height) >
        static_cast<uint64_t>(fileBytes))
      return false;
  }
  if (!image->Create(layout.width, layout.height, imageBits)) return false;
  if (!ReadColorTable(reader, layout, image)) return false;
  // The limit keeps a large unsigned offset from turning negative in the cast. The seek is needed
  // because the rows need not follow the table directly.
  if (!reader.Seek(static_cast<LONG>(std::min<DWORD>(layout.bitsOffset, 0x7FFFFFFF)))) return false;
  return layout.compression == BI_RGB ? ReadPlainRows(reader, layout, image)
                                      : ReadRunLengthRows(reader, layout, image);
}
