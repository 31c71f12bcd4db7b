// Draws the status monitor's program icon at build time: a card printer with a green status
// light, 16 x 16 and 32 x 32, as 32-bit images with AND masks in one .ico file.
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
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
};

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBody = 0xFF5A6B7D;
constexpr uint32_t kEdge = 0xFF2B3440;
constexpr uint32_t kCard = 0xFFF4F4F4;
constexpr uint32_t kSlot = 0xFF151A20;
constexpr uint32_t kLight = 0xFF2FC84A;

// The pixel at (x, y), y downwards, of a picture `size` wide and high: the printer's body in
// the lower two thirds, a card leaving its slot on top, the status light at the right.
uint32_t Pixel(int size, int x, int y) {
  const auto at = [size](int n) { return n * size / 32; };
  const bool inBody = x >= at(2) && x < at(30) && y >= at(12) && y < at(28);
  const bool bodyEdge = inBody && (x == at(2) || x == at(30) - 1 || y == at(12) || y == at(28) - 1);
  if (x >= at(8) && x < at(24) && y >= at(3) && y < at(14)) return kCard;
  if (bodyEdge) return kEdge;
  if (inBody && y >= at(14) && y < at(16) && x >= at(6) && x < at(26)) return kSlot;
  if (inBody && x >= at(23) && x < at(27) && y >= at(20) && y < at(24)) return kLight;
  if (inBody) return kBody;
  return kClear;
}

// The header gives twice the height (the colours, then the AND mask); rows go bottom up.
std::vector<uint8_t> IconImage(int size) {
  Out out;
  out.U32(40);
  out.U32(static_cast<uint32_t>(size));
  out.U32(static_cast<uint32_t>(size * 2));
  out.U16(1);
  out.U16(32);
  for (int i = 0; i < 6; ++i) out.U32(0);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) out.U32(Pixel(size, x, y));
  const int stride = ((size + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    for (int x = 0; x < size; ++x)
      if (Pixel(size, x, y) == kClear) row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
    out.bytes.insert(out.bytes.end(), row.begin(), row.end());
  }
  return out.bytes;
}

std::vector<uint8_t> IconFile() {
  const int sizes[] = {16, 32};
  std::vector<std::vector<uint8_t>> images;
  for (int size : sizes) images.push_back(IconImage(size));
  Out out;
  out.U16(0);
  out.U16(1);
  out.U16(static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out.U8(static_cast<uint32_t>(sizes[i]));
    out.U8(static_cast<uint32_t>(sizes[i]));
    out.U8(0);
    out.U8(0);
    out.U16(1);
    out.U16(32);
    out.U32(static_cast<uint32_t>(images[i].size()));
    out.U32(offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.bytes.insert(out.bytes.end(), image.begin(), image.end());
  return out.bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: status_monitor_icon <file.ico>\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = IconFile();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "status_monitor_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
