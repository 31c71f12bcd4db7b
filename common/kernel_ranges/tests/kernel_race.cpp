// A row kernel against a plain loop on another thread, nothing ordering the two: the loop
// writes the row the kernel reads ("read") or reads the row it writes ("write"). The thread
// sanitizer sees the kernel's side only through the ranges it reports, so it reports the race
// only when they are reported.
#include <cstdio>
#include <cstring>
#include <thread>

#include "kernel_ranges.h"

namespace {

constexpr size_t kWidth = 64;
unsigned char input[kWidth];
unsigned char output[kWidth];
unsigned seen;

ROW_KERNEL void CopyRow(const unsigned char* in, unsigned char* out, size_t width) {
  ReportReads(in, width);
  ReportWrites(out, width);
  for (size_t x = 0; x < width; ++x) out[x] = in[x];
}

}  // namespace

int main(int argc, char** argv) {
  const bool read = argc == 2 && std::strcmp(argv[1], "read") == 0;
  const bool write = argc == 2 && std::strcmp(argv[1], "write") == 0;
  if (!read && !write) {
    std::fprintf(stderr, "usage: kernel_race read|write\n");
    return 2;
  }
  std::thread kernel([] { CopyRow(input, output, kWidth); });
  std::thread loop([read] {
    for (size_t x = 0; x < kWidth; ++x) {
      if (read)
        input[x] = static_cast<unsigned char>(x);
      else
        seen += output[x];
    }
  });
  kernel.join();
  loop.join();
  std::printf("%u\n", seen);
  return 0;
}
