// The image operations of the row blur: every row blurred with radius 2, and a column copy.
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <memory>

namespace screen {
namespace {

// The kernel builders allocate with new[], so the owner must release with delete[]; the default
// deleter of unique_ptr<float> would use plain delete.
struct KernelDeleter {
  void operator()(float* p) const { delete[] p; }
};
using FloatArray = std::unique_ptr<float, KernelDeleter>;

// Whole bytes only: 24 bits give 3, while a depth below 8 gives 0, which both callers refuse.
size_t BytesPerPixel(const BITMAPINFOHEADER& header) {
  return header.biBitCount / 8;
}

}  // namespace

int BlurImageRows(const BITMAPINFOHEADER* header, const BYTE* source, INT32, BYTE** destination,
                  INT32, INT32 rowLength) {
  if (!header || !source || !destination || !*destination) return 0;
  const size_t bytes = BytesPerPixel(*header);
  if (bytes == 0 || detail::PlaneSize(header->biWidth, header->biHeight) == 0) return 0;
  // A row pitch below the width would make neighbouring rows overlap.
  if (rowLength < header->biWidth) return 0;

  float* kernel = nullptr;
  const INT32 n = BuildGaussianKernel(nullptr, 2.0f, &kernel);
  const FloatArray kernelOwner(kernel);
  const FloatArray lookup(BuildKernelLookup(nullptr, kernel, n));
  // The pitch counts pixels: a rowLength of 100 at 3 bytes a pixel steps 300 bytes.
  const size_t stride = static_cast<size_t>(rowLength) * bytes;
  for (size_t r = 0; r < static_cast<size_t>(header->biHeight); ++r)
    BlurLine(nullptr, lookup.get(), kernel, n, source + r * stride, *destination + r * stride,
             header->biWidth, static_cast<INT32>(bytes));
  return 1;
}

// Takes rows as packed, biWidth pixels apart, and writes biHeight pixels back to back.
int CopyImageColumn(const BITMAPINFOHEADER* header, const BYTE* image, BYTE* destination, INT32 x) {
  if (!header || !image || !destination) return 0;
  const size_t bytes = BytesPerPixel(*header);
  if (bytes == 0 || detail::PlaneSize(header->biWidth, header->biHeight) == 0) return 0;
  if (x < 0 || x >= header->biWidth) return 0;
  for (size_t i = 0; i < static_cast<size_t>(header->biHeight); ++i) {
    // With 3 bytes a pixel, width 10 and x = 2, row 1 is read from 3 * (2 + 10) = 36.
    const size_t from = bytes * (static_cast<size_t>(x) + i * static_cast<size_t>(header->biWidth));
    std::memcpy(destination + i * bytes, image + from, bytes);
  }
  return 1;
}

}  // namespace screen
