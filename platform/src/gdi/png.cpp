// Surfaces saved as PNG images.
#include "gdi/surface.h"

#include <png.h>

namespace winplat::gdi {

bool WriteSurfacePng(const Surface& surface, const std::string& hostPath) {
  // Tested before the casts below, which would turn a negative side into a huge size.
  if (surface.width <= 0 || surface.height <= 0) return false;
  // Three bytes a pixel with no padding between rows, the layout that a row stride of 0 announces
  // to libpng below.
  std::vector<uint8_t> rgb(static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height) * 3);
  for (int y = 0; y < surface.height; ++y) {
    const uint32_t* row = surface.Row(y);
    for (int x = 0; x < surface.width; ++x) {
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(surface.width) + static_cast<size_t>(x)) * 3;
      // Red goes first, as PNG_FORMAT_RGB wants: 0x00102030 becomes the bytes 10 20 30.
      p[0] = static_cast<uint8_t>(row[x] >> 16);
      p[1] = static_cast<uint8_t>(row[x] >> 8);
      p[2] = static_cast<uint8_t>(row[x]);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width);
  image.height = static_cast<png_uint_32>(surface.height);
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, hostPath.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace winplat::gdi
