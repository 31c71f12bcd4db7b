// A Gaussian blur along lines: a kernel by numeric integration, a lookup table of weight x
// byte value, and the blur of one line with the ends renormalised over the kernel inside.
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <algorithm>
#include <cmath>

namespace screen {
namespace {

BYTE Rounded(float value) {
  return detail::ClampToByte(0.5 + value);
}

// Destination byte b of pixel p from the kernel entries first..last (inclusive), each applied
// to source pixel p + j - mid, divided by the sum of those entries.
void BlurRenormalised(const float* kernel, int mid, int first, int last, const BYTE* source,
                      BYTE* destination, int p, int bytes) {
  float scale = 0;
  for (int j = first; j <= last; ++j) scale += kernel[j];
  for (int b = 0; b < bytes; ++b) {
    float sum = 0;
    for (int j = first; j <= last; ++j) sum += source[(p + j - mid) * bytes + b] * kernel[j];
    destination[p * bytes + b] = Rounded(sum / scale);
  }
}

}  // namespace

INT32 BuildGaussianKernel(ScreeningContext*, float radius, float** kernel) {
  if (!kernel) return 0;
  const float sd = std::fabs(0.5f * radius) + 0.25f;
  const float reach = 2 * sd;
  int n = static_cast<int>(2 * std::ceil(static_cast<double>(reach) - 0.5) + 1);
  if (n < 1) n = 1;
  const int mid = n / 2;
  float* k = new float[n];
  const float twoVariance = 2 * sd * sd;
  for (int i = mid + 1; i < n; ++i) {
    const float base = i - std::floor(static_cast<float>(mid)) - 0.5f;
    float sum = 0;
    for (int j = 1; j <= 50; ++j) {
      const float t = base + 0.02f * j;
      if (t <= reach) sum += std::exp(-t * t / twoVariance);
    }
    k[i] = sum / 50;
  }
  for (int i = 0; i < mid; ++i) k[i] = k[n - 1 - i];
  float centre = 0;
  for (int j = 0; j <= 50; ++j) {
    const float t = 0.5f + 0.02f * j;
    centre += std::exp(-t * t / twoVariance);
  }
  k[mid] = centre / 51;
  float total = 0;
  for (int i = 0; i < n; ++i) total += k[i];
  for (int i = 0; i < n; ++i) k[i] /= total;
  *kernel = k;
  return n;
}

float* BuildKernelLookup(ScreeningContext*, const float* kernel, INT32 n) {
  if (!kernel || n <= 0) return nullptr;
  float* lookup = new float[static_cast<size_t>(n) * 256];
  for (int t = 0; t < n; ++t)
    for (int v = 0; v < 256; ++v) lookup[t * 256 + v] = kernel[t] * v;
  return lookup;
}

void BlurLine(ScreeningContext*, const float* lookup, const float* kernel, INT32 n,
              const BYTE* source, BYTE* destination, INT32 count, INT32 bytes) {
  if (!lookup || !kernel || !source || !destination || n <= 0 || count <= 0 || bytes <= 0) return;
  const int mid = n / 2;
  if (n > count) {
    // A line shorter than the kernel: every position uses the entries that land inside it.
    for (int p = 0; p < count; ++p) {
      const int first = std::max(0, mid - p);
      const int last = std::min(n - 1, count - 1 + mid - p);
      BlurRenormalised(kernel, mid, first, last, source, destination, p, bytes);
    }
    return;
  }
  for (int p = 0; p < mid; ++p)
    BlurRenormalised(kernel, mid, mid - p, n - 1, source, destination, p, bytes);
  for (int p = mid; p < count - mid; ++p) {
    for (int b = 0; b < bytes; ++b) {
      float sum = 0;
      for (int t = 0; t < n; ++t) sum += lookup[t * 256 + source[(p - mid + t) * bytes + b]];
      destination[p * bytes + b] = Rounded(sum);
    }
  }
  for (int p = count - mid; p < count; ++p)
    BlurRenormalised(kernel, mid, 0, count + mid - p - 1, source, destination, p, bytes);
}

float FloorFloat(float x) {
  return std::floor(x);
}

}  // namespace screen
