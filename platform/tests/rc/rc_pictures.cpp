// Draws the pictures of the resource test script at build time:
//   bars24.bmp  16 x 8, 24 bits: the top row green, below it red left of x 8 and blue right
//   gray8.bmp   4 x 2, 8 bits, a 4-entry palette: index = x
//   app.ico     16 x 16 green and 32 x 32 blue (32-bit DIBs with AND masks) and a 256 x 256
//               PNG: an opaque orange disc of radius 100 about the centre, transparent
//               outside radius 120 and half transparent between
//   logo.png    3 x 2 RGB
// Usage: rc_pictures <output folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "picture_files.h"

namespace {

using namespace pictures;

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
  return BmpFile({.width = 16, .height = 8, .bits = 24}, {}, rows);
}

std::vector<uint8_t> Gray8() {
  std::vector<uint8_t> rows;
  for (int row = 1; row >= 0; --row) rows.insert(rows.end(), {0, 1, 2, 3});
  return BmpFile({.width = 4, .height = 2, .bits = 8, .colorsUsed = 4},
                 {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}, rows);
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
  return PngFile(256, 256, true, pixels);
}

// Opaque squares of one colour (0xAARRGGBB) as 32-bit icon images.
std::vector<uint8_t> SolidIconImage(int size, uint32_t argb) {
  return IconDib(size, std::vector<uint32_t>(static_cast<size_t>(size * size), argb));
}

std::vector<uint8_t> Icon() {
  // The PNG's planes and bit count are left 0: the compiler fills them in.
  return IcoFile(std::vector<IconImage>{{16, SolidIconImage(16, 0xFF00FF00)},
                                        {32, SolidIconImage(32, 0xFF0000FF)},
                                        {256, Disc256(), 0, 0}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rc_pictures <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = WriteFile(dir + "/bars24.bmp", Bars24()) && WriteFile(dir + "/gray8.bmp", Gray8()) &&
                  WriteFile(dir + "/app.ico", Icon()) &&
                  WriteFile(dir + "/logo.png", PngFile(3, 2, false, std::vector<uint8_t>(18, 200)));
  if (!ok) std::fprintf(stderr, "rc_pictures: cannot write to %s\n", argv[1]);
  return ok ? 0 : 1;
}
