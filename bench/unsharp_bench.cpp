/*
 * Times an unsharp mask over one synthetic 24-bit card image in three ways: a plain
 * single-threaded separable Gaussian as the yardstick, UnsharpMaskImg, and the filter called
 * directly with a chosen number of bands. Each benchmark builds its input from the same generator
 * and passes the same radius and amount, so the times can be compared. The yardstick writes to a
 * second buffer, while the band run works on its own copy of the card, restored before each pass.
 */
#include "format_library.h"
#include "unsharp_filter.h"

#include <benchmark/benchmark.h>
#include <unique_handle.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1324;
constexpr int kHeight = 2112;
// 3972 bytes, already a multiple of 4, so DWORD-aligned rows need no padding.
constexpr int kRowLength = kWidth * 3;
constexpr float kRadius = 5.0f;
constexpr float kAmount = 0.3f;

// Each channel differs: a smooth ramp, 40-pixel checks with hard edges between 20 and 230, and a
// diagonal pattern that wraps at 256.
std::vector<BYTE> Card() {
  std::vector<BYTE> rows(static_cast<size_t>(kRowLength) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      BYTE* p = &rows[static_cast<size_t>(y) * kRowLength + x * 3];
      p[0] = static_cast<BYTE>((x * 255) / kWidth);
      p[1] = static_cast<BYTE>(((x / 40 + y / 40) & 1) ? 230 : 20);
      p[2] = static_cast<BYTE>((x * 7 + y * 13) & 0xFF);
    }
  return rows;
}

// to[i] += weight * from[i]
[[gnu::noinline]] void AddScaled(float* __restrict to, const float* __restrict from, float weight,
                                 size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] += weight * from[i];
}

void Mask(const BYTE* __restrict source, const float* __restrict blur, BYTE* __restrict target,
          size_t count, float amount) {
  for (size_t i = 0; i < count; ++i) {
    const float v = source[i];
    const float sharp = v + amount * (v - blur[i]);
    const float low = sharp > 0.0f ? sharp : 0.0f;
    // Clamping precedes the cast, as a value outside 0 to 255 would not fit a BYTE; adding 0.5
    // makes the truncation round. A source of 230 over a blur of 200 at amount 0.3 gives 239.
    target[i] = static_cast<BYTE>(static_cast<int>((low < 255.0f ? low : 255.0f) + 0.5f));
  }
}

// The yardstick: a plain separable Gaussian unsharp mask. Each row, edges repeated, is blurred
// across into a float image; then each row of that is blurred down and combined with the mask.
void ReferenceUnsharp(const BYTE* source, BYTE* target, int width, int height, int rowLength,
                      float radius, float amount) {
  // Three radii to each side: radius 5 gives half = 15 and 31 weights.
  const int half = static_cast<int>(std::ceil(3 * radius));
  std::vector<float> w(2 * half + 1);
  float sum = 0;
  for (int k = -half; k <= half; ++k) sum += w[k + half] = std::exp(-k * k / (2 * radius * radius));
  // Weights that add up to 1 leave flat areas at their own brightness.
  for (float& v : w) v /= sum;

  const size_t line = static_cast<size_t>(width) * 3;
  std::vector<float> padded(line + 6 * half);
  // Left uninitialised, since each row is zeroed below before anything is added to it.
  const std::unique_ptr<float[]> across(new float[line * height]);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = source + static_cast<size_t>(y) * rowLength;
    for (int x = -half; x < width + half; ++x) {
      const BYTE* p = row + std::clamp(x, 0, width - 1) * 3;
      for (int c = 0; c < 3; ++c) padded[(x + half) * 3 + c] = p[c];
    }
    float* out = &across[y * line];
    std::fill_n(out, line, 0.0f);
    // Three floats per step keep the channels apart; k = half lines up with the unshifted row.
    for (int k = 0; k <= 2 * half; ++k) AddScaled(out, &padded[3 * k], w[k], line);
  }
  std::vector<float> blur(line);
  for (int y = 0; y < height; ++y) {
    std::fill(blur.begin(), blur.end(), 0.0f);
    // Clamping repeats the edge rows: at y = 0, sixteen of the 31 weights fall on row 0.
    for (int k = -half; k <= half; ++k)
      AddScaled(blur.data(), &across[std::clamp(y + k, 0, height - 1) * line], w[k + half], line);
    Mask(source + static_cast<size_t>(y) * rowLength, blur.data(),
         target + static_cast<size_t>(y) * rowLength, line, amount);
  }
}

void BM_ReferenceUnsharp(benchmark::State& state) {
  const std::vector<BYTE> card = Card();
  std::vector<BYTE> out(card.size());
  for (auto _ : state) {
    ReferenceUnsharp(card.data(), out.data(), kWidth, kHeight, kRowLength, kRadius, kAmount);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ReferenceUnsharp)->Unit(benchmark::kMillisecond);

// One card side, as the rendering plug-in sharpens it.
void BM_UnsharpMaskImg(benchmark::State& state) {
  const std::vector<BYTE> card = Card();
  for (auto _ : state) {
    HGLOBAL result = nullptr;
    int length = 0;
    const bool sharpened =
        UnsharpMaskImg(kWidth, kHeight, 24, kRowLength, card.data(),
                       static_cast<UINT32>(card.size()), &result, &length, kRadius, kAmount);
    // Owns the result within the pass, so each block is freed before the next one, inside the
    // timed region.
    const UniqueGlobalMemory block(result);
    if (!sharpened) {
      state.SkipWithError("UnsharpMaskImg failed");
      break;
    }
  }
}
BENCHMARK(BM_UnsharpMaskImg)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The kit's filter alone on one card side, its rows split into 1 to 8 bands on the thread pool
// (the CPU column is the time of all threads).
void BM_UnsharpBands(benchmark::State& state) {
  const std::vector<BYTE> card = Card();
  std::vector<BYTE> rows = card;
  const std::vector<float> kernel = imaging::GaussianKernel(kRadius, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    // Without this copy each pass would sharpen the previous pass's output.
    rows = card;
    state.ResumeTiming();
    imaging::UnsharpMaskRgb24(rows.data(), kWidth, kHeight, kRowLength, kernel, kAmount, 0,
                                       imaging::VectorWidth::Avx512,
                                       static_cast<DWORD>(state.range(0)));
  }
}
BENCHMARK(BM_UnsharpBands)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->ArgName("bands")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
