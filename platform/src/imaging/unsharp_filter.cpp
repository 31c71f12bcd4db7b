#include "imaging/unsharp_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <immintrin.h>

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

// The three steps of one row, each in a version for each vector width: the blurs written out
// for AVX2 and AVX-512 beside their plain form, the mask left to the compiler (restrict: the
// buffers never overlap). Every version does the same operations on each value in the same
// order (no contraction into fused multiply-adds), so all give the same bytes.

// column[i] = sum of weight[k] * rows[k][i] for k in -half..half, for i from `first` on.
void BlurDownPlain(const BYTE* const* rows, const float* weight, size_t half,
                   float* __restrict column, size_t first, size_t count) {
  const BYTE* __restrict centre = rows[0];
  for (size_t i = first; i < count; ++i) column[i] = weight[0] * centre[i];
  for (size_t k = 1; k <= half; ++k) {
    const BYTE* __restrict below = rows[-static_cast<ptrdiff_t>(k)];
    const BYTE* __restrict above = rows[k];
    const float w = weight[k];
    for (size_t i = first; i < count; ++i) column[i] += w * static_cast<float>(below[i] + above[i]);
  }
}

// The same sums, blocks of values held in registers while every row in reach is added: the
// plain form stores and reloads each sum once per row. BlurAcross likewise.
[[gnu::target("avx2")]] void BlurDownAvx2(const BYTE* const* rows, const float* weight, size_t half,
                                          float* __restrict column, size_t count) {
  constexpr size_t kLanes = 8, kSums = 4;
#define widen(at) _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)))
  size_t i = 0;
  for (; i + kLanes * kSums <= count; i += kLanes * kSums) {
    __m256 sum[kSums];
    const __m256 w0 = _mm256_set1_ps(weight[0]);
    for (size_t s = 0; s < kSums; ++s)
      sum[s] = _mm256_mul_ps(w0, _mm256_cvtepi32_ps(widen(rows[0] + i + s * kLanes)));
    for (size_t k = 1; k <= half; ++k) {
      const BYTE* below = rows[-static_cast<ptrdiff_t>(k)] + i;
      const BYTE* above = rows[k] + i;
      const __m256 w = _mm256_set1_ps(weight[k]);
      for (size_t s = 0; s < kSums; ++s) {
        const __m256i pair = _mm256_add_epi32(widen(below + s * kLanes), widen(above + s * kLanes));
        sum[s] = _mm256_add_ps(sum[s], _mm256_mul_ps(w, _mm256_cvtepi32_ps(pair)));
      }
    }
    for (size_t s = 0; s < kSums; ++s) _mm256_storeu_ps(column + i + s * kLanes, sum[s]);
  }
#undef widen
  BlurDownPlain(rows, weight, half, column, i, count);
}

// The compiler takes the intrinsics' deliberately undefined start values for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
[[gnu::target("avx512f")]] void BlurDownAvx512(const BYTE* const* rows, const float* weight,
                                               size_t half, float* __restrict column,
                                               size_t count) {
  constexpr size_t kLanes = 16, kSums = 4;
#define widen(at) _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))
  size_t i = 0;
  for (; i + kLanes * kSums <= count; i += kLanes * kSums) {
    __m512 sum[kSums];
    const __m512 w0 = _mm512_set1_ps(weight[0]);
    for (size_t s = 0; s < kSums; ++s)
      sum[s] = _mm512_mul_ps(w0, _mm512_cvtepi32_ps(widen(rows[0] + i + s * kLanes)));
    for (size_t k = 1; k <= half; ++k) {
      const BYTE* below = rows[-static_cast<ptrdiff_t>(k)] + i;
      const BYTE* above = rows[k] + i;
      const __m512 w = _mm512_set1_ps(weight[k]);
      for (size_t s = 0; s < kSums; ++s) {
        const __m512i pair = _mm512_add_epi32(widen(below + s * kLanes), widen(above + s * kLanes));
        sum[s] = _mm512_add_ps(sum[s], _mm512_mul_ps(w, _mm512_cvtepi32_ps(pair)));
      }
    }
    for (size_t s = 0; s < kSums; ++s) _mm512_storeu_ps(column + i + s * kLanes, sum[s]);
  }
#undef widen
  BlurDownPlain(rows, weight, half, column, i, count);
}
#pragma GCC diagnostic pop

// The two blurs of one vector width.
// The mask, left to the compiler for each width: the same body compiled three times. (No
// target_clones: their ifunc resolvers run before a sanitizer's runtime is ready.)
[[gnu::always_inline]] inline void SharpenPlain(const BYTE* __restrict source,
                                                const float* __restrict blur, BYTE* __restrict out,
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

void SharpenAny(const BYTE* source, const float* blur, BYTE* out, size_t count, float amount,
                float threshold) {
  SharpenPlain(source, blur, out, count, amount, threshold);
}

[[gnu::target("avx2")]] void SharpenAvx2(const BYTE* source, const float* blur, BYTE* out,
                                         size_t count, float amount, float threshold) {
  SharpenPlain(source, blur, out, count, amount, threshold);
}

[[gnu::target("avx512f,avx512bw")]] void SharpenAvx512(const BYTE* source, const float* blur,
                                                       BYTE* out, size_t count, float amount,
                                                       float threshold) {
  SharpenPlain(source, blur, out, count, amount, threshold);
}

struct Blurs {
  void (*down)(const BYTE* const* rows, const float* weight, size_t half, float* column,
               size_t count);
  void (*across)(const float* column, const float* weight, size_t half, float* blur, size_t count);
  void (*sharpen)(const BYTE* source, const float* blur, BYTE* out, size_t count, float amount,
                  float threshold);
};

void BlurDownAny(const BYTE* const* rows, const float* weight, size_t half, float* column,
                 size_t count) {
  BlurDownPlain(rows, weight, half, column, 0, count);
}

// blur[i] = sum of weight[k] * column[i + 3k] for k in -half..half, for i from `first` on:
// along the line a pixel's neighbours of the same channel are 3 values apart.
void BlurAcrossPlain(const float* __restrict column, const float* weight, size_t half,
                     float* __restrict blur, size_t first, size_t count) {
  for (size_t i = first; i < count; ++i) blur[i] = weight[0] * column[i];
  for (size_t k = 1; k <= half; ++k) {
    const float* __restrict left = column - 3 * k;
    const float* __restrict right = column + 3 * k;
    const float w = weight[k];
    for (size_t i = first; i < count; ++i) blur[i] += w * (left[i] + right[i]);
  }
}

[[gnu::target("avx2")]] void BlurAcrossAvx2(const float* column, const float* weight, size_t half,
                                            float* blur, size_t count) {
  constexpr size_t kLanes = 8, kSums = 4;
  size_t i = 0;
  for (; i + kLanes * kSums <= count; i += kLanes * kSums) {
    __m256 sum[kSums];
    const __m256 w0 = _mm256_set1_ps(weight[0]);
    for (size_t s = 0; s < kSums; ++s)
      sum[s] = _mm256_mul_ps(w0, _mm256_loadu_ps(column + i + s * kLanes));
    for (size_t k = 1; k <= half; ++k) {
      const float* left = column + i - 3 * k;
      const float* right = column + i + 3 * k;
      const __m256 w = _mm256_set1_ps(weight[k]);
      for (size_t s = 0; s < kSums; ++s) {
        const __m256 pair =
            _mm256_add_ps(_mm256_loadu_ps(left + s * kLanes), _mm256_loadu_ps(right + s * kLanes));
        sum[s] = _mm256_add_ps(sum[s], _mm256_mul_ps(w, pair));
      }
    }
    for (size_t s = 0; s < kSums; ++s) _mm256_storeu_ps(blur + i + s * kLanes, sum[s]);
  }
  BlurAcrossPlain(column, weight, half, blur, i, count);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
[[gnu::target("avx512f")]] void BlurAcrossAvx512(const float* column, const float* weight,
                                                 size_t half, float* blur, size_t count) {
  constexpr size_t kLanes = 16, kSums = 4;
  size_t i = 0;
  for (; i + kLanes * kSums <= count; i += kLanes * kSums) {
    __m512 sum[kSums];
    const __m512 w0 = _mm512_set1_ps(weight[0]);
    for (size_t s = 0; s < kSums; ++s)
      sum[s] = _mm512_mul_ps(w0, _mm512_loadu_ps(column + i + s * kLanes));
    for (size_t k = 1; k <= half; ++k) {
      const float* left = column + i - 3 * k;
      const float* right = column + i + 3 * k;
      const __m512 w = _mm512_set1_ps(weight[k]);
      for (size_t s = 0; s < kSums; ++s) {
        const __m512 pair =
            _mm512_add_ps(_mm512_loadu_ps(left + s * kLanes), _mm512_loadu_ps(right + s * kLanes));
        sum[s] = _mm512_add_ps(sum[s], _mm512_mul_ps(w, pair));
      }
    }
    for (size_t s = 0; s < kSums; ++s) _mm512_storeu_ps(blur + i + s * kLanes, sum[s]);
  }
  BlurAcrossPlain(column, weight, half, blur, i, count);
}
#pragma GCC diagnostic pop

void BlurAcrossAny(const float* column, const float* weight, size_t half, float* blur,
                   size_t count) {
  BlurAcrossPlain(column, weight, half, blur, 0, count);
}

Blurs BlursFor(VectorWidth width) {
  switch (width) {
    case VectorWidth::Plain:
      return {BlurDownAny, BlurAcrossAny, SharpenAny};
    case VectorWidth::Avx2:
      return {BlurDownAvx2, BlurAcrossAvx2, SharpenAvx2};
    case VectorWidth::Avx512:
      return {BlurDownAvx512, BlurAcrossAvx512, SharpenAvx512};
  }
  return {BlurDownAny, BlurAcrossAny, SharpenAny};
}

}  // namespace

// Row by row, in place: the vertical blur of the row's reach into a line padded with the edge
// pixels, the horizontal blur along that line, then the mask. The rows above the current one
// are already sharpened, so the reach reads their originals from a ring kept beside; only the
// rows in reach are touched, so they stay in cache.
VectorWidth WidestVectors() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
    return VectorWidth::Avx512;
  if (__builtin_cpu_supports("avx2")) return VectorWidth::Avx2;
  return VectorWidth::Plain;
}

void UnsharpMaskRgb24(BYTE* pixels, DWORD width, DWORD height, DWORD rowLength,
                      std::span<const float> kernel, float amount, int threshold,
                      VectorWidth vectors) {
  const Blurs blurs = BlursFor(std::min(vectors, WidestVectors()));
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
    blurs.down(reach.data() + half, weight, half, column, count);
    for (size_t p = 1; p <= half; ++p) {
      std::copy_n(column, 3, column - 3 * p);
      std::copy_n(column + count - 3, 3, column + count - 3 + 3 * p);
    }
    blurs.across(column, weight, half, blurred.data(), count);
    blurs.sharpen(original(y), blurred.data(), row, count, amount, static_cast<float>(threshold));
  }
}

}  // namespace winplat::imaging
