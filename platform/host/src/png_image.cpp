// PNG files read with libpng.
#include "printer_core/document.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace printer_core {

std::optional<Image> ReadPng(const std::filesystem::path& file, std::string* error) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) {
    *error = png.message;
    return std::nullopt;
  }
  png.format = PNG_FORMAT_BGR;
  Image image;
  image.width = static_cast<LONG>(png.width);
  image.height = static_cast<LONG>(png.height);
  image.bits.assign(static_cast<size_t>(image.Stride()) * image.height, 0xFF);
  const png_color white = {0xFF, 0xFF, 0xFF};
  if (!png_image_finish_read(&png, &white, image.bits.data(), image.Stride(), nullptr)) {
    *error = png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace printer_core
