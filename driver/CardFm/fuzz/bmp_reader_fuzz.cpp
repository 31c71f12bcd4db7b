// BmpReader on random files: the first three bytes choose the plane's size and the mirror, the
// rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "layer_panels/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const UINT32 width = 1 + data[0] % 64, height = 1 + data[1] % 64;
  const int mirror = data[2] & 1;
  std::vector<BYTE> plane(size_t{width} * height, 0);
  BmpReader reader;
  reader.Place(data + 3, size - 3, plane.data(), width, height, mirror);
  return 0;
}
