// Draws the pictures of the resource test script at build time:
//   bars24.bmp  16 x 8, 24 bits: the top row green, below it red left of x 8 and blue right
//   gray8.bmp   4 x 2, 8 bits, a 4-entry palette: index = x
//   app.ico     16 x 16 green and 32 x 32 blue (32-bit DIBs with AND masks) and a 256 x 256
//               PNG: an opaque orange disc of radius 100 about the centre, transparent
//               outside radius 120 and half transparent between
//   logo.png    3 x 2 RGB
// Usage: rc_pictures <output folder>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Out {
  std::vector<uint8_t> bytes;
  void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
};

void InfoHeader(Out& out, int width, int height, int bits, uint32_t colors) {
  out.U32(40);
  out.U32(static_cast<uint32_t>(width));
  out.U32(static_cast<uint32_t>(height));
  out.U16(1);
  out.U16(static_cast<uint32_t>(bits));
  out.U32(0);  // BI_RGB
  out.U32(0);
  out.U32(2835);
  out.U32(2835);
  out.U32(colors);
  out.U32(0);
}

// A .bmp of `rows` (bottom-up, each already padded) behind its headers.
std::vector<uint8_t> BmpFile(int width, int height, int bits, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& rows) {
  Out out;
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
  out.U8('B');
  out.U8('M');
  out.U32(offset + static_cast<uint32_t>(rows.size()));
  out.U32(0);
  out.U32(offset);
  InfoHeader(out, width, height, bits, static_cast<uint32_t>(palette.size()));
  for (uint32_t c : palette) out.U32(c);
  out.bytes.insert(out.bytes.end(), rows.begin(), rows.end());
  return out.bytes;
}

std::vector<uint8_t> Bars24() {
  std::vector<uint8_t> rows;
  for (int row = 7; row >= 0; --row) {
    for (int x = 0; x < 16; ++x) {
      // B, G, R
      if (row == 0) {
        rows.insert(rows.end(), {0, 255, 0});
      } else if (x < 8) {
        rows.insert(rows.end(), {0, 0, 255});
      } else {
        rows.insert(rows.end(), {255, 0, 0});
      }
    }
  }
  return BmpFile(16, 8, 24, {}, rows);
}

std::vector<uint8_t> Gray8() {
  std::vector<uint8_t> rows;
  for (int row = 1; row >= 0; --row) rows.insert(rows.end(), {0, 1, 2, 3});
  return BmpFile(4, 2, 8, {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}, rows);
}

// A 32-bit icon image: the header gives twice the height (colour then AND mask).
std::vector<uint8_t> SolidIconImage(int size, uint32_t bgra) {
  Out out;
  InfoHeader(out, size, size * 2, 32, 0);
  for (int i = 0; i < size * size; ++i) out.U32(bgra);
  const int maskStride = ((size + 31) / 32) * 4;
  for (int i = 0; i < maskStride * size; ++i) out.U8(0);  // all opaque
  return out.bytes;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  target->insert(target->end(), data, data + length);
}

std::vector<uint8_t> Png(int width, int height, bool alpha, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "rc_pictures: PNG failed\n");
    std::exit(1);
  }
  png_set_write_fn(png, &bytes, WriteToVector, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * (alpha ? 4 : 3);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels.data() + stride * static_cast<size_t>(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::vector<uint8_t> Disc256() {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int dx = 2 * x + 1 - 256, dy = 2 * y + 1 - 256;  // twice the distance
      const int d2 = dx * dx + dy * dy;
      const uint8_t a = d2 <= 200 * 200 ? 255 : d2 <= 240 * 240 ? 128 : 0;
      pixels.insert(pixels.end(), {255, 128, 0, a});
    }
  }
  return Png(256, 256, true, pixels);
}

std::vector<uint8_t> Icon() {
  const std::vector<std::vector<uint8_t>> images = {SolidIconImage(16, 0xFF00FF00),
                                                    SolidIconImage(32, 0xFF0000FF), Disc256()};
  const int sizes[] = {16, 32, 256};
  Out out;
  out.U16(0);
  out.U16(1);
  out.U16(static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out.U8(sizes[i] == 256 ? 0 : static_cast<uint32_t>(sizes[i]));
    out.U8(sizes[i] == 256 ? 0 : static_cast<uint32_t>(sizes[i]));
    out.U8(0);
    out.U8(0);
    out.U16(sizes[i] == 256 ? 0 : 1);  // left 0 for the PNG: the compiler fills it in
    out.U16(sizes[i] == 256 ? 0 : 32);
    out.U32(static_cast<uint32_t>(images[i].size()));
    out.U32(offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.bytes.insert(out.bytes.end(), image.begin(), image.end());
  return out.bytes;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rc_pictures <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = Write(dir + "/bars24.bmp", Bars24()) && Write(dir + "/gray8.bmp", Gray8()) &&
                  Write(dir + "/app.ico", Icon()) &&
                  Write(dir + "/logo.png", Png(3, 2, false, std::vector<uint8_t>(18, 200)));
  if (!ok) std::fprintf(stderr, "rc_pictures: cannot write to %s\n", argv[1]);
  return ok ? 0 : 1;
}
