#include "picture_files.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace uirc {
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

void InfoHeader(Out& out, int width, int height, int bits) {
  out.U32(40);
  out.U32(static_cast<uint32_t>(width));
  out.U32(static_cast<uint32_t>(height));
  out.U16(1);
  out.U16(static_cast<uint32_t>(bits));
  out.U32(0);  // BI_RGB
  out.U32(0);
  out.U32(2835);  // 72 dpi
  out.U32(2835);
  out.U32(0);
  out.U32(0);
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  target->insert(target->end(), data, data + length);
}

// A 32-bit icon image: colour rows bottom-up, then the AND mask (0: the colour shows).
std::vector<uint8_t> DibIconImage(const Canvas& image) {
  const int size = image.Width();
  const std::vector<uint8_t> rgba = image.Rgba();
  Out out;
  InfoHeader(out, size, size * 2, 32);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t* p =
          &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      out.U8(p[2]);
      out.U8(p[1]);
      out.U8(p[0]);
      out.U8(p[3]);
    }
  }
  const int stride = ((size + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    for (int x = 0; x < size; ++x) {
      const size_t at =
          (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 + 3;
      if (rgba[at] == 0) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.bytes.insert(out.bytes.end(), row.begin(), row.end());
  }
  return out.bytes;
}

}  // namespace

std::vector<uint8_t> BmpFile24(const Canvas& picture) {
  const int width = picture.Width(), height = picture.Height();
  const std::vector<uint8_t> rgba = picture.Rgba();
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t offset = 14 + 40;
  const uint32_t dataSize = static_cast<uint32_t>(stride) * static_cast<uint32_t>(height);
  Out out;
  out.U8('B');
  out.U8('M');
  out.U32(offset + dataSize);
  out.U32(0);
  out.U32(offset);
  InfoHeader(out, width, height, 24);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p =
          &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      // Laid over white where a picture leaves a pixel partly open.
      for (int k : {2, 1, 0}) out.U8((p[k] * p[3] + 255u * (255u - p[3]) + 127u) / 255u);
    }
    for (int pad = width * 3; pad < stride; ++pad) out.U8(0);
  }
  return out.bytes;
}

std::vector<uint8_t> PngFile(const Canvas& picture) {
  std::vector<uint8_t> bytes;
  const std::vector<uint8_t> rgba = picture.Rgba();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "uirc_pictures: PNG encoding failed\n");
    std::exit(1);
  }
  png_set_write_fn(png, &bytes, WriteToVector, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()),
               static_cast<png_uint_32>(picture.Height()), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(picture.Width()) * 4;
  for (int y = 0; y < picture.Height(); ++y)
    png_write_row(png, const_cast<png_bytep>(rgba.data() + stride * static_cast<size_t>(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::vector<uint8_t> IcoFile(const std::vector<Canvas>& images) {
  std::vector<std::vector<uint8_t>> data;
  for (const Canvas& image : images)
    data.push_back(image.Width() >= 256 ? PngFile(image) : DibIconImage(image));
  Out out;
  out.U16(0);
  out.U16(1);  // icons
  out.U16(static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].Width();
    out.U8(size >= 256 ? 0 : static_cast<uint32_t>(size));
    out.U8(size >= 256 ? 0 : static_cast<uint32_t>(size));
    out.U8(0);
    out.U8(0);
    out.U16(1);
    out.U16(32);
    out.U32(static_cast<uint32_t>(data[i].size()));
    out.U32(offset);
    offset += static_cast<uint32_t>(data[i].size());
  }
  for (const auto& d : data) out.bytes.insert(out.bytes.end(), d.begin(), d.end());
  return out.bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace uirc
