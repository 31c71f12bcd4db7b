#include "picture_files.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace pictures {
namespace {

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  target->insert(target->end(), data, data + length);
}

size_t At(int x, int y, int width) {
  return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

}  // namespace

void PutDibHeader(Bytes& out, const DibHeader& header) {
  out.U32(40);
  out.U32(static_cast<uint32_t>(header.width));
  out.U32(static_cast<uint32_t>(header.height));
  out.U16(1);
  out.U16(static_cast<uint32_t>(header.bits));
  out.U32(0);  // BI_RGB
  out.U32(header.imageSize);
  out.U32(header.pelsPerMeter);
  out.U32(header.pelsPerMeter);
  out.U32(header.colorsUsed);
  out.U32(header.colorsImportant);
}

std::vector<uint8_t> BmpFile(const DibHeader& header, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& rows) {
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
  Bytes out;
  out.U8('B');
  out.U8('M');
  out.U32(offset + static_cast<uint32_t>(rows.size()));
  out.U32(0);
  out.U32(offset);
  PutDibHeader(out, header);
  for (uint32_t c : palette) out.U32(c);
  out.data.insert(out.data.end(), rows.begin(), rows.end());
  return out.data;
}

std::vector<uint8_t> BmpFile24(const Canvas& picture) {
  const int width = picture.Width(), height = picture.Height();
  const std::vector<uint8_t> rgba = picture.Rgba();
  const int stride = (width * 3 + 3) & ~3;
  std::vector<uint8_t> rows;
  rows.reserve(static_cast<size_t>(stride) * static_cast<size_t>(height));
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[At(x, y, width) * 4];
      for (int k : {2, 1, 0})
        rows.push_back(static_cast<uint8_t>((p[k] * p[3] + 255u * (255u - p[3]) + 127u) / 255u));
    }
    for (int pad = width * 3; pad < stride; ++pad) rows.push_back(0);
  }
  return BmpFile({.width = width, .height = height, .bits = 24}, {}, rows);
}

std::vector<uint8_t> PngFile(int width, int height, bool alpha, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "pictures: PNG encoding failed\n");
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

std::vector<uint8_t> PngFile(const Canvas& picture) {
  return PngFile(picture.Width(), picture.Height(), true, picture.Rgba());
}

std::vector<uint8_t> IconDib(int size, const std::vector<uint32_t>& argb, DibHeader header) {
  header.width = size;
  header.height = size * 2;  // the colour rows, then the mask
  header.bits = 32;
  Bytes out;
  PutDibHeader(out, header);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) out.U32(argb[At(x, y, size)]);
  const int stride = ((size + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    for (int x = 0; x < size; ++x)
      if ((argb[At(x, y, size)] >> 24) == 0)
        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.data.insert(out.data.end(), row.begin(), row.end());
  }
  return out.data;
}

std::vector<uint8_t> IcoFile(const std::vector<IconImage>& images) {
  Bytes out;
  out.U16(0);
  out.U16(1);  // icons
  out.U16(static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const IconImage& image : images) {
    const uint32_t size = image.size >= 256 ? 0 : static_cast<uint32_t>(image.size);
    out.U8(size);
    out.U8(size);
    out.U8(0);
    out.U8(0);
    out.U16(image.planes);
    out.U16(image.bitCount);
    out.U32(static_cast<uint32_t>(image.data.size()));
    out.U32(offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const IconImage& image : images)
    out.data.insert(out.data.end(), image.data.begin(), image.data.end());
  return out.data;
}

std::vector<uint8_t> IcoFile(const std::vector<Canvas>& images) {
  std::vector<IconImage> icon;
  for (const Canvas& image : images) {
    const int size = image.Width();
    if (size >= 256) {
      icon.push_back({size, PngFile(image)});
      continue;
    }
    const std::vector<uint8_t> rgba = image.Rgba();
    std::vector<uint32_t> argb(rgba.size() / 4);
    for (size_t i = 0; i < argb.size(); ++i)
      argb[i] = uint32_t{rgba[4 * i + 3]} << 24 | uint32_t{rgba[4 * i]} << 16 |
                uint32_t{rgba[4 * i + 1]} << 8 | rgba[4 * i + 2];
    icon.push_back({size, IconDib(size, argb)});
  }
  return IcoFile(icon);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int WritePictures(int argc, char** argv, const char* program,
                  const std::vector<PictureFile>& files) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", program);
    return 2;
  }
  for (const PictureFile& file : files) {
    const std::string path = std::string(argv[1]) + "/" + file.name;
    if (!WriteFile(path, file.bytes())) {
      std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace pictures
