#include "imaging/unsharp_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace winplat::imaging {

std::vector<float> GaussianKernel(float sigma, DWORD maxHalfWidth) {
  if (!(sigma > 0)) return {1.0f};
  const double reach = std::ceil(3.0 * static_cast<double>(sigma));
  const auto half = static_cast<size_t>(std::min(reach, static_cast<double>(maxHalfWidth)));
  std::vector<float> weights(2 * half + 1);
  const double twoSigmaSquared = 2.0 * static_cast<double>(sigma) * sigma;
  double sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    const double d = static_cast<double>(i) - static_cast<double>(half);
    const double w = std::exp(-d * d / twoSigmaSquared);
    weights[i] = static_cast<float>(w);
    sum += w;
  }
  for (float& w : weights) w = static_cast<float>(w / sum);
  return weights;
}

namespace {

// The three steps of one row. Each inner loop runs over a whole row of contiguous values
// (restrict: the buffers never overlap) so that the compiler vectorises it, in a version for
// each vector width, picked at load time. Every version does the same operations on each value
// in the same order (no contraction into fused multiply-adds), so all give the same bytes.
#define V820_VECTOR_CLONES [[gnu::target_clones("avx512f", "avx2", "default")]]

// column[i] = sum of weight[k] * rows[k][i] for k in -half..half.
V820_VECTOR_CLONES void BlurDown(const BYTE* const* rows, const float* weight, size_t half, float* __restrict column,
              size_t count) {
  const BYTE* __restrict centre = rows[0];
  for (size_t i = 0; i < count; ++i) column[i] = weight[0] * centre[i];
  for (size_t k = 1; k <= half; ++k) {
    const BYTE* __restrict below = rows[-static_cast<ptrdiff_t>(k)];
    const BYTE* __restrict above = rows[k];
    const float w = weight[k];
    for (size_t i = 0; i < count; ++i) column[i] += w * static_cast<float>(below[i] + above[i]);
  }
}

// blur[i] = sum of weight[k] * column[i + 3k] for k in -half..half: along the line a pixel's
// neighbours of the same channel are 3 values apart.
V820_VECTOR_CLONES void BlurAcross(const float* __restrict column, const float* weight, size_t half,
                float* __restrict blur, size_t count) {
  for (size_t i = 0; i < count; ++i) blur[i] = weight[0] * column[i];
  for (size_t k = 1; k <= half; ++k) {
    const float* __restrict left = column - 3 * k;
    const float* __restrict right = column + 3 * k;
    const float w = weight[k];
    for (size_t i = 0; i < count; ++i) blur[i] += w * (left[i] + right[i]);
  }
}

V820_VECTOR_CLONES void Sharpen(const BYTE* __restrict source, const float* __restrict blur, BYTE* __restrict out,
             size_t count, float amount, float threshold) {
  for (size_t i = 0; i < count; ++i) {
    const float v = source[i];
    const float d = v - blur[i];
    const float step = amount * d;
    const float sharp = v + (std::fabs(d) >= threshold ? step : 0.0f);
    const float low = sharp > 0.0f ? sharp : 0.0f;
    const float limited = low < 255.0f ? low : 255.0f;
    out[i] = static_cast<BYTE>(static_cast<int>(limited + 0.5f));
  }
}

}  // namespace

// Row by row, in place: the vertical blur of the row's reach into a line padded with the edge
// pixels, the horizontal blur along that line, then the mask. The rows above the current one
// are already sharpened, so the reach reads their originals from a ring kept beside; only the
// rows in reach are touched, so they stay in cache.
void UnsharpMaskRgb24(BYTE* pixels, DWORD width, DWORD height, DWORD rowLength,
                      std::span<const float> kernel, float amount, int threshold) {
  const size_t count = static_cast<size_t>(width) * 3;
  const size_t half = kernel.size() / 2;
  const size_t pad = half * 3;
  const float* weight = kernel.data() + half;
  std::vector<float> line(count + 2 * pad);
  std::vector<float> blurred(count);
  std::vector<BYTE> originals((half + 1) * count);
  std::vector<const BYTE*> reach(kernel.size());
  float* column = line.data() + pad;
  const auto limit = static_cast<ptrdiff_t>(height) - 1;
  const auto original = [&](ptrdiff_t y) { return &originals[(y % (half + 1)) * count]; };

  for (ptrdiff_t y = 0; y <= limit; ++y) {
    BYTE* row = pixels + static_cast<size_t>(y) * rowLength;
    std::copy_n(row, count, original(y));
    for (size_t j = 0; j < reach.size(); ++j) {
      const ptrdiff_t from = std::clamp<ptrdiff_t>(y + static_cast<ptrdiff_t>(j - half), 0, limit);
      reach[j] = from <= y ? original(from) : pixels + static_cast<size_t>(from) * rowLength;
    }
    BlurDown(reach.data() + half, weight, half, column, count);
    for (size_t p = 1; p <= half; ++p) {
      std::copy_n(column, 3, column - 3 * p);
      std::copy_n(column + count - 3, 3, column + count - 3 + 3 * p);
    }
    BlurAcross(column, weight, half, blurred.data(), count);
    Sharpen(original(y), blurred.data(), row, count, amount, static_cast<float>(threshold));
  }
}

}  // namespace winplat::imaging
