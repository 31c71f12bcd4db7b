// PNG files read with libpng, within the limits of what the core draws.
#include "printer_core/document.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace printer_core {
namespace {

// No single chunk (text, profile, ...) may make libpng allocate more than this.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
};

void OnError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng's errors jump back into these two, so no object with a destructor lives in their
// frames. The header, then the transforms to 8-bit RGB or RGBA; *channels is 3 or 4.
bool ReadHeader(Reader* reader, std::FILE* file, png_uint_32* width, png_uint_32* height,
                int* channels, size_t* rowBytes) {
  if (setjmp(png_jmpbuf(reader->png))) return false;
  png_init_io(reader->png, file);
  png_set_user_limits(reader->png, static_cast<png_uint_32>(kMaxImageSide),
                      static_cast<png_uint_32>(kMaxImageSide));
  png_set_chunk_malloc_max(reader->png, kMaxChunkBytes);
  png_read_info(reader->png, reader->info);
  png_set_expand(reader->png);
  png_set_strip_16(reader->png);
  png_set_gray_to_rgb(reader->png);
  png_set_interlace_handling(reader->png);
  png_read_update_info(reader->png, reader->info);
  *width = png_get_image_width(reader->png, reader->info);
  *height = png_get_image_height(reader->png, reader->info);
  *channels = png_get_channels(reader->png, reader->info);
  *rowBytes = png_get_rowbytes(reader->png, reader->info);
  return true;
}

bool ReadRows(Reader* reader, png_bytepp rows) {
  if (setjmp(png_jmpbuf(reader->png))) return false;
  png_read_image(reader->png, rows);
  png_read_end(reader->png, nullptr);
  return true;
}

BYTE OverWhite(unsigned value, unsigned alpha) {
  return static_cast<BYTE>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

std::optional<Image> Decode(Reader* reader, std::FILE* file, std::string* error) {
  png_uint_32 width = 0, height = 0;
  int channels = 0;
  size_t rowBytes = 0;
  if (!ReadHeader(reader, file, &width, &height, &channels, &rowBytes)) {
    *error = reader->message;
    return std::nullopt;
  }
  if ((channels != 3 && channels != 4) || rowBytes != static_cast<size_t>(width) * channels) {
    *error = "unexpected pixel layout after conversion";
    return std::nullopt;
  }
  Image image;
  std::vector<png_byte> decoded;
  std::vector<png_bytep> rows;
  try {
    image.width = static_cast<LONG>(width);
    image.height = static_cast<LONG>(height);
    image.bits.assign(static_cast<size_t>(image.Stride()) * height, 0xFF);
    decoded.resize(rowBytes * height);
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    *error = "not enough memory for an image of " + std::to_string(width) + " x " +
             std::to_string(height) + " pixels";
    return std::nullopt;
  }
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = decoded.data() + rowBytes * y;
  if (!ReadRows(reader, rows.data())) {
    *error = reader->message;
    return std::nullopt;
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    const png_byte* from = rows[y];
    BYTE* to = image.bits.data() + static_cast<size_t>(image.Stride()) * y;
    for (png_uint_32 x = 0; x < width; ++x, from += channels, to += 3) {
      const unsigned alpha = channels == 4 ? from[3] : 255;
      to[0] = OverWhite(from[2], alpha);  // B, G, R
      to[1] = OverWhite(from[1], alpha);
      to[2] = OverWhite(from[0], alpha);
    }
  }
  return image;
}

}  // namespace

std::optional<Image> ReadPng(const std::filesystem::path& file, std::string* error) {
  std::optional<Image> image;
  std::string why;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    why = std::strerror(errno);
  } else {
    Reader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info)
      why = "not enough memory to read it";
    else
      image = Decode(&reader, in, &why);
    png_destroy_read_struct(reader.png ? &reader.png : nullptr,
                            reader.info ? &reader.info : nullptr, nullptr);
    std::fclose(in);
  }
  if (!image) *error = file.string() + ": " + why;
  return image;
}

}  // namespace printer_core
