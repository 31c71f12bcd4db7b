// PNG files read with libpng, within the limits of what the core draws.
#include "printer_core/document.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace printer_core {
namespace {

// No single chunk (text, profile, ...) may make libpng allocate more than this.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;

// Shared state of one read, handed to libpng as both its I/O and its error pointer, so it must
// outlive the png struct. The message is a plain array because errors leave by longjmp.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  bool truncated = false;  // the file ended before the image did
  char message[256] = {};
};

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, reader->file) == length) return;
  // Set before png_error, which does not return. It tells a file that ends too soon from a read
  // that failed.
  reader->truncated = std::feof(reader->file) != 0;
  png_error(png, reader->truncated ? "the file ends early" : "Read Error");
}

// Keeps the message, cut to 255 characters, then jumps to the setjmp of whichever read function is
// running.
void OnError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void OnWarning(png_structp, png_const_charp) {}

// libpng's errors jump back into these two, so no object with a destructor lives in their
// frames. The header, then the transforms to 8-bit RGB or RGBA; *channels is 3 or 4.
bool ReadHeader(Reader* reader, png_uint_32* width, png_uint_32* height, int* channels,
                size_t* rowBytes) {
  // Must precede the libpng calls below: an error in one of them comes back here as a nonzero
  // return. ReadRows sets its own jump point, since this one is dead once the function returns.
  if (setjmp(png_jmpbuf(reader->png))) return false;
  png_set_read_fn(reader->png, reader, ReadData);
  // Set before the header is read, so an oversized image is refused there.
  png_set_user_limits(reader->png, static_cast<png_uint_32>(kMaxImageSide),
                      static_cast<png_uint_32>(kMaxImageSide));
  png_set_chunk_malloc_max(reader->png, kMaxChunkBytes);
  png_read_info(reader->png, reader->info);
  // Palettes become RGB, low-bit grey becomes 8-bit and a transparency chunk becomes an alpha
  // channel. The next two calls bring 16-bit samples and grey to the same layout.
  png_set_expand(reader->png);
  png_set_strip_16(reader->png);
  png_set_gray_to_rgb(reader->png);
  png_set_interlace_handling(reader->png);
  // Applies the transforms to info, so the getters below describe the converted rows: a palette
  // image reports 3 channels, not 1.
  png_read_update_info(reader->png, reader->info);
  *width = png_get_image_width(reader->png, reader->info);
  *height = png_get_image_height(reader->png, reader->info);
  *channels = png_get_channels(reader->png, reader->info);
  *rowBytes = png_get_rowbytes(reader->png, reader->info);
  return true;
}

// Needs one pointer per image row, each to a full converted row. Reading on to the end means that
// damage after the pixels also fails the image.
bool ReadRows(Reader* reader, png_bytepp rows) {
  if (setjmp(png_jmpbuf(reader->png))) return false;
  png_read_image(reader->png, rows);
  png_read_end(reader->png, nullptr);
  return true;
}

// Blends a sample onto white; adding 127 rounds to the nearest value. Black at alpha 128 gives (0
// + 32385 + 127) / 255 = 127, alpha 0 gives 255 and alpha 255 leaves the sample alone.
BYTE OverWhite(unsigned value, unsigned alpha) {
  return static_cast<BYTE>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// What libpng's failure says of the file.
std::string Failure(const Reader& reader) {
  if (reader.truncated) return " is cut off (truncated)";
  return std::string(" is a damaged PNG image: ") + reader.message;
}

// Allocates between the two guarded reads, so the vectors live in this frame, which libpng's jumps
// never skip. The png structs and the file stay the caller's to free, on failure too.
std::optional<Image> Decode(Reader* reader, std::string* error) {
  png_uint_32 width = 0, height = 0;
  int channels = 0;
  size_t rowBytes = 0;
  if (!ReadHeader(reader, &width, &height, &channels, &rowBytes)) {
    *error = Failure(*reader);
    return std::nullopt;
  }
  // The copy loop steps by `channels` and trusts rows to be exactly width * channels bytes, so any
  // other layout stops here.
  if ((channels != 3 && channels != 4) || rowBytes != static_cast<size_t>(width) * channels) {
    *error = " is a damaged PNG image: unexpected pixel layout after conversion";
    return std::nullopt;
  }
  Image image;
  std::vector<png_byte> decoded;
  std::vector<png_bytep> rows;
  // Running out of memory becomes an error message, which lets ReadPng go on to its cleanup.
  try {
    image.width = static_cast<LONG>(width);
    image.height = static_cast<LONG>(height);
    image.bits.assign(static_cast<size_t>(image.Stride()) * height, 0xFF);
    decoded.resize(rowBytes * height);
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    *error = ": not enough memory for an image of " + std::to_string(width) + " x " +
             std::to_string(height) + " pixels";
    return std::nullopt;
  }
  // Decoded rows lie back to back, rowBytes apart, while the image's rows are Stride() apart;
  // hence the separate buffer.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = decoded.data() + rowBytes * y;
  if (!ReadRows(reader, rows.data())) {
    *error = Failure(*reader);
    return std::nullopt;
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    const png_byte* from = rows[y];
    BYTE* to = image.bits.data() + static_cast<size_t>(image.Stride()) * y;
    for (png_uint_32 x = 0; x < width; ++x, from += channels, to += 3) {
      // Without an alpha channel, 255 makes OverWhite return each sample unchanged.
      const unsigned alpha = channels == 4 ? from[3] : 255;
      to[0] = OverWhite(from[2], alpha);  // B, G, R
      to[1] = OverWhite(from[1], alpha);
      to[2] = OverWhite(from[0], alpha);
    }
  }
  return image;
}

// Each of the high bytes is widened before the shift, as a byte shifted left by 24 as an int could
// overflow. 00 00 01 2C gives 300.
uint32_t BigEndian(const png_byte* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

// What the file's first bytes say before libpng reads it, said after the file's name; empty
// when they begin a PNG image of a size the core draws. `head` holds `got` bytes of the file.
std::string CheckStart(const png_byte* head, size_t got) {
  constexpr size_t kSignature = 8, kHeaderEnd = 24;  // signature, IHDR length, type, size
  if (got == 0) return " is empty";
  // Compares only the bytes that were read, so a file holding just the first 3 signature bytes is
  // called cut off, not a foreign format.
  if (png_sig_cmp(head, 0, std::min(got, kSignature)) != 0) return " is not a PNG image";
  if (got < kHeaderEnd) return " is cut off (truncated)";
  if (std::memcmp(head + 12, "IHDR", 4) != 0) return {};  // libpng names the fault
  const uint32_t width = BigEndian(head + 16), height = BigEndian(head + 20);
  if (width <= static_cast<uint32_t>(kMaxImageSide) &&
      height <= static_cast<uint32_t>(kMaxImageSide))
    return {};
  const std::string limit = std::to_string(kMaxImageSide);
  return " is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; images up to " + limit + " x " + limit + " are printed";
}

}  // namespace

// Owns the file and the libpng structs and releases them on every path. On failure it returns
// nothing and sets *error to the file's name followed by the reason; on success *error is left
// untouched.
std::optional<Image> ReadPng(const std::filesystem::path& file, std::string* error) {
  std::optional<Image> image;
  std::string why;
  std::error_code ec;
  std::FILE* in = nullptr;
  // Checked first because opening a folder for reading can succeed on some systems. If the check
  // itself fails, fopen gets to report the reason.
  if (std::filesystem::is_directory(file, ec)) {
    why = " is a folder";
  } else if ((in = std::fopen(file.c_str(), "rb")) == nullptr) {
    why = std::string(" cannot be read: ") + std::strerror(errno);
  } else {
    png_byte head[24];
    why = CheckStart(head, std::fread(head, 1, sizeof head, in));
    // CheckStart used up the first bytes, and libpng expects to read the signature itself.
    std::rewind(in);
  }
  if (in != nullptr && why.empty()) {
    Reader reader;
    reader.file = in;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info)
      why = ": not enough memory to read it";
    else
      image = Decode(&reader, &why);
    // Reached after success and failure alike; a struct that was never created is passed as null.
    png_destroy_read_struct(reader.png ? &reader.png : nullptr,
                            reader.info ? &reader.info : nullptr, nullptr);
  }
  if (in != nullptr) std::fclose(in);
  if (!image) *error = file.string() + why;
  return image;
}

}  // namespace printer_core
