// Draws the utility's icons at build time, each 32 x 32 with 32-bit colour and an AND mask:
//   utility.ico  a card in a printer's slot
//   refresh.ico  a green ring with an arrow head
//   save.ico     a dark blue disk with its label and shutter
//   cancel.ico   a red cross
// Usage: utility_icons <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "picture_files.h"

namespace {

constexpr int kSize = 32;

// colour(x, y) gives 0xAARRGGBB with y counted from the top; alpha 0 is transparent.
std::vector<uint8_t> IconFile(const std::function<uint32_t(int, int)>& colour) {
  std::vector<uint32_t> argb;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) argb.push_back(colour(x, y));
  const uint32_t maskRow = 4;
  const pictures::DibHeader header{.imageSize = kSize * kSize * 4 + kSize * maskRow,
                                   .pelsPerMeter = 0};
  return pictures::IcoFile(
      std::vector<pictures::IconImage>{{kSize, pictures::IconDib(kSize, argb, header)}});
}

bool In(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

uint32_t Utility(int x, int y) {
  if (In(x, 9, 22) && In(y, 2, 13)) {
    const bool edge = x == 9 || x == 22 || y == 2;
    return edge ? 0xFF404040 : 0xFFFFFFFF;
  }
  if (In(x, 2, 29) && In(y, 12, 26)) return In(y, 15, 16) && In(x, 6, 25) ? 0xFF202020 : 0xFF3060B0;
  if (In(x, 4, 27) && In(y, 27, 29)) return 0xFF204080;
  return 0;
}

uint32_t Refresh(int x, int y) {
  const double dx = x - 15.5, dy = y - 15.5;
  const double r = std::sqrt(dx * dx + dy * dy);
  const bool headZone = In(x, 20, 30) && In(y, 2, 12) && (x - 20) >= (y - 2) - 1;
  if (headZone) return 0xFF208020;
  if (r >= 9 && r <= 13 && !(dx > 0 && dy < 0 && dx > -dy * 0.4)) return 0xFF30A030;
  return 0;
}

uint32_t Save(int x, int y) {
  if (!In(x, 3, 28) || !In(y, 3, 28)) return 0;
  if (In(x, 8, 23) && In(y, 4, 13)) return 0xFFF0F0F0;
  if (In(x, 10, 21) && In(y, 19, 28))
    return In(x, 16, 18) && In(y, 21, 26) ? 0xFF203060 : 0xFFB0B0B0;
  return 0xFF203880;
}

uint32_t Cancel(int x, int y) {
  if (!In(x, 4, 27) || !In(y, 4, 27)) return 0;
  if (std::abs(x - y) <= 2 || std::abs(x + y - 31) <= 2) return 0xFFD02020;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: utility_icons <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = pictures::WriteFile(dir + "/utility.ico", IconFile(Utility)) &&
            pictures::WriteFile(dir + "/refresh.ico", IconFile(Refresh)) &&
            pictures::WriteFile(dir + "/save.ico", IconFile(Save)) &&
            pictures::WriteFile(dir + "/cancel.ico", IconFile(Cancel));
  return ok ? 0 : 1;
}
