// The halftoner on one card plane (1324 x 2112), each method in ms per plane, beside two
// floors: a straightforward integer Floyd-Steinberg and one plain pass over the plane.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "halftone/halftoner.h"

namespace {

constexpr UINT32 kWidth = 1324;
constexpr UINT32 kLines = 2112;

// A photograph-like grey plane: a diagonal ramp with a ripple over it.
const std::vector<BYTE>& CardPlane() {
  static const std::vector<BYTE> plane = [] {
    std::vector<BYTE> p(size_t{kWidth} * kLines);
    for (UINT32 y = 0; y < kLines; ++y) {
      for (UINT32 x = 0; x < kWidth; ++x) {
        const double ramp = 255.0 * (x + y) / (kWidth + kLines);
        const double ripple = 40.0 * std::sin(x / 23.0) * std::cos(y / 31.0);
        const double v = ramp + ripple;
        p[size_t{y} * kWidth + x] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
    return p;
  }();
  return plane;
}

void BM_Halftone(benchmark::State& state) {
  const INT32 method = static_cast<INT32>(state.range(0));
  std::vector<BYTE> source = CardPlane();
  std::vector<BYTE> destination(source.size());
  for (auto _ : state) {
    // Method 1 carries its error in the source; every run starts from the same plane.
    if (method == 1) {
      state.PauseTiming();
      source = CardPlane();
      state.ResumeTiming();
    }
    Halftoner halftoner;
    halftoner.Halftone(method, source.data(), destination.data(), kLines, kWidth, kWidth);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Halftone)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);

// Textbook integer Floyd-Steinberg, in place on the plane, then thresholded.
void ReferenceFloydSteinberg(BYTE* plane, BYTE* out, UINT32 width, UINT32 lines) {
  auto add = [](BYTE& b, int share) {
    const int v = b + share;
    b = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  for (UINT32 y = 0; y < lines; ++y) {
    for (UINT32 x = 0; x < width; ++x) {
      const size_t i = size_t{y} * width + x;
      const int old = plane[i];
      const int now = old > 128 ? 255 : 0;
      const int error = old - now;
      out[i] = static_cast<BYTE>(now);
      if (x + 1 < width) add(plane[i + 1], error * 7 / 16);
      if (y + 1 < lines) {
        if (x > 0) add(plane[i + width - 1], error * 3 / 16);
        add(plane[i + width], error * 5 / 16);
        if (x + 1 < width) add(plane[i + width + 1], error * 1 / 16);
      }
    }
  }
}

void BM_ReferenceFloydSteinberg(benchmark::State& state) {
  std::vector<BYTE> plane = CardPlane();
  std::vector<BYTE> out(plane.size());
  for (auto _ : state) {
    state.PauseTiming();
    plane = CardPlane();
    state.ResumeTiming();
    ReferenceFloydSteinberg(plane.data(), out.data(), kWidth, kLines);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReferenceFloydSteinberg)->Unit(benchmark::kMillisecond);

// One plain pass: read every source byte, write every destination byte.
void BM_PlainPass(benchmark::State& state) {
  const std::vector<BYTE>& plane = CardPlane();
  std::vector<BYTE> out(plane.size());
  for (auto _ : state) {
    for (UINT32 y = 0; y < kLines; ++y) {
      const BYTE* in = plane.data() + size_t{y} * kWidth;
      BYTE* row = out.data() + size_t{y} * kWidth;
      for (UINT32 x = 0; x < kWidth; ++x) row[x] = static_cast<BYTE>(255 - in[x]);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
