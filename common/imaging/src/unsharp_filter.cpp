#include "unsharp_filter.h"


#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <immintrin.h>

#include "kernel_ranges.h"
#include "row_bands.h"

namespace imaging {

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

// The kernels below are row kernels (kernel_ranges.h): a check of every vector load made the
// filter half of a printed card's time under the thread sanitizer. Filter::Sharpen reports each
// kernel call's reads and writes.

// The three steps of one row, each in a version for each vector width: the blurs written out
// for AVX2 and AVX-512 beside their plain form, the mask left to the compiler (restrict: the
// buffers never overlap). Every version does the same operations on each value in the same
// order (no contraction into fused multiply-adds), so all give the same bytes.

// column[i] = sum of weight[k] * rows[k][i] for k in -half..half, for i from `first` on.
ROW_KERNEL void BlurDownPlain(const BYTE* const* rows, const float* weight, size_t half,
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
ROW_KERNEL [[gnu::target("avx2")]] void BlurDownAvx2(const BYTE* const* rows, const float* weight,
                                                     size_t half, float* __restrict column,
                                                     size_t count) {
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
ROW_KERNEL [[gnu::target("avx512f")]] void BlurDownAvx512(const BYTE* const* rows,
                                                          const float* weight, size_t half,
                                                          float* __restrict column, size_t count) {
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

ROW_KERNEL void SharpenAny(const BYTE* source, const float* blur, BYTE* out, size_t count,
                           float amount, float threshold) {
  SharpenPlain(source, blur, out, count, amount, threshold);
}

ROW_KERNEL [[gnu::target("avx2")]] void SharpenAvx2(const BYTE* source, const float* blur,
                                                    BYTE* out, size_t count, float amount,
                                                    float threshold) {
  SharpenPlain(source, blur, out, count, amount, threshold);
}

ROW_KERNEL [[gnu::target("avx512f,avx512bw")]] void SharpenAvx512(const BYTE* source,
                                                                  const float* blur, BYTE* out,
                                                                  size_t count, float amount,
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

ROW_KERNEL void BlurDownAny(const BYTE* const* rows, const float* weight, size_t half,
                            float* column, size_t count) {
  BlurDownPlain(rows, weight, half, column, 0, count);
}

// blur[i] = sum of weight[k] * column[i + 3k] for k in -half..half, for i from `first` on:
// along the line a pixel's neighbours of the same channel are 3 values apart.
ROW_KERNEL void BlurAcrossPlain(const float* __restrict column, const float* weight, size_t half,
                                float* __restrict blur, size_t first, size_t count) {
  for (size_t i = first; i < count; ++i) blur[i] = weight[0] * column[i];
  for (size_t k = 1; k <= half; ++k) {
    const float* __restrict left = column - 3 * k;
    const float* __restrict right = column + 3 * k;
    const float w = weight[k];
    for (size_t i = first; i < count; ++i) blur[i] += w * (left[i] + right[i]);
  }
}

ROW_KERNEL [[gnu::target("avx2")]] void BlurAcrossAvx2(const float* column, const float* weight,
                                                       size_t half, float* blur, size_t count) {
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
ROW_KERNEL [[gnu::target("avx512f")]] void BlurAcrossAvx512(const float* column,
                                                            const float* weight, size_t half,
                                                            float* blur, size_t count) {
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

ROW_KERNEL void BlurAcrossAny(const float* column, const float* weight, size_t half, float* blur,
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

VectorWidth WidestVectors() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
    return VectorWidth::Avx512;
  if (__builtin_cpu_supports("avx2")) return VectorWidth::Avx2;
  return VectorWidth::Plain;
}

namespace {

// The values a band is worth starting a thread for.
constexpr uint64_t kBandValues = 1 << 18;

// What one band works with. Its rows are sharpened in place, so the reach of a row reads
// originals from three places: the rows above it in the band from a ring kept beside, the
// rows next to the band (which other bands are sharpening meanwhile) from `edges`, copied
// before any band starts, and the rows below it in the band from the image itself.
struct Band {
  ptrdiff_t first, end;     // rows first..end-1
  std::vector<BYTE> edges;  // rows first-half..first-1, then end..end+half-1 (those in the image)
  std::vector<float> line;
  std::vector<float> blurred;
  std::vector<BYTE> ring;
  std::vector<const BYTE*> reach;
};

struct Filter {
  BYTE* pixels;
  size_t rowLength;
  ptrdiff_t height;
  size_t count;  // values a row
  size_t half;
  const float* weight;
  float amount;
  float threshold;
  Blurs blurs;

  const BYTE* Row(ptrdiff_t y) const { return pixels + static_cast<size_t>(y) * rowLength; }

  void Prepare(Band& band) const {
    const size_t pad = half * 3;
    band.edges.resize(2 * half * count);
    for (size_t k = 0; k < half; ++k) {
      const ptrdiff_t above = band.first - static_cast<ptrdiff_t>(half - k);
      const ptrdiff_t below = band.end + static_cast<ptrdiff_t>(k);
      if (above >= 0) std::copy_n(Row(above), count, &band.edges[k * count]);
      if (below < height) std::copy_n(Row(below), count, &band.edges[(half + k) * count]);
    }
    band.line.resize(count + 2 * pad);
    band.blurred.resize(count);
    band.ring.resize((half + 1) * count);
    band.reach.resize(2 * half + 1);
  }

  // Row by row: the vertical blur of the row's reach into a line padded with the edge pixels,
  // the horizontal blur along that line, then the mask. Only the rows in reach are touched,
  // so they stay in cache.
  void Sharpen(Band& band) const {
    float* column = band.line.data() + half * 3;
    const ptrdiff_t limit = height - 1;
    const auto original = [&](ptrdiff_t y) {
      return &band.ring[static_cast<size_t>(y) % (half + 1) * count];
    };
    for (ptrdiff_t y = band.first; y < band.end; ++y) {
      BYTE* row = pixels + static_cast<size_t>(y) * rowLength;
      std::copy_n(row, count, original(y));
      for (size_t j = 0; j < band.reach.size(); ++j) {
        const ptrdiff_t from = std::clamp<ptrdiff_t>(
            y + static_cast<ptrdiff_t>(j) - static_cast<ptrdiff_t>(half), 0, limit);
        const BYTE* at;
        if (from < band.first)
          at = &band.edges[static_cast<size_t>(from - (band.first - static_cast<ptrdiff_t>(half))) *
                           count];
        else if (from <= y)
          at = original(from);
        else if (from < band.end)
          at = Row(from);
        else
          at = &band.edges[(half + static_cast<size_t>(from - band.end)) * count];
        band.reach[j] = at;
      }
      const size_t weights = (half + 1) * sizeof(float);
      for (const BYTE* at : band.reach) ReportReads(at, count);
      ReportReads(weight, weights);
      ReportWrites(column, count * sizeof(float));
      blurs.down(band.reach.data() + half, weight, half, column, count);
      for (size_t p = 1; p <= half; ++p) {
        std::copy_n(column, 3, column - 3 * p);
        std::copy_n(column + count - 3, 3, column + count - 3 + 3 * p);
      }
      ReportReads(band.line.data(), band.line.size() * sizeof(float));
      ReportReads(weight, weights);
      ReportWrites(band.blurred.data(), count * sizeof(float));
      blurs.across(column, weight, half, band.blurred.data(), count);
      ReportReads(original(y), count);
      ReportReads(band.blurred.data(), count * sizeof(float));
      ReportWrites(row, count);
      blurs.sharpen(original(y), band.blurred.data(), row, count, amount, threshold);
    }
  }
};

DWORD AutomaticBands(uint64_t values, DWORD height) {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  const uint64_t worth = std::max<uint64_t>(values / kBandValues, 1);
  return static_cast<DWORD>(
      std::min<uint64_t>({worth, std::max<DWORD>(info.dwNumberOfProcessors, 1), height}));
}

}  // namespace

void UnsharpMaskRgb24(BYTE* pixels, DWORD width, DWORD height, DWORD rowLength,
                      std::span<const float> kernel, float amount, int threshold,
                      VectorWidth vectors, DWORD bands) {
  if (width == 0 || height == 0) return;
  const size_t count = static_cast<size_t>(width) * 3;
  const size_t half = kernel.size() / 2;
  const Filter filter = {.pixels = pixels,
                         .rowLength = rowLength,
                         .height = static_cast<ptrdiff_t>(height),
                         .count = count,
                         .half = half,
                         .weight = kernel.data() + half,
                         .amount = amount,
                         .threshold = static_cast<float>(threshold),
                         .blurs = BlursFor(std::min(vectors, WidestVectors()))};
  if (bands == 0) bands = AutomaticBands(static_cast<uint64_t>(count) * height, height);
  bands = std::min(bands, height);
  // The bands' buffers of the thread's last call: fresh ones for every page cost more in first
  // touches of their memory than the filter's sums. No buffer is read before it is written.
  thread_local std::vector<Band> kept;
  if (kept.size() < bands) kept.resize(bands);
  Band* const split = kept.data();
  // Every band's edges are copied before any band changes a row.
  for (DWORD b = 0; b < bands; ++b) {
    split[b].first = static_cast<ptrdiff_t>(static_cast<uint64_t>(height) * b / bands);
    split[b].end = static_cast<ptrdiff_t>(static_cast<uint64_t>(height) * (b + 1) / bands);
    filter.Prepare(split[b]);
  }
  if (bands == 1)
    filter.Sharpen(split[0]);
  else
    ForEachRowBand(static_cast<LONG>(bands), bands, [&](LONG first, LONG end) {
      for (LONG b = first; b < end; ++b) filter.Sharpen(split[b]);
    });
}

}  // namespace imaging
