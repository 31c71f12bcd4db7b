// ZOutputStrip on one card page (1324 x 2112) in ms per page, special panels off and on,
// beside a floor: one pass that reads the page and its map and writes six planes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "format_library.h"
#include "job/job_map.h"
#include "layer_panels/layer_panels.h"
#include "winplat_testing/machine.h"
#include <unique_handle.h>
#include <wide_string.h>

namespace {

constexpr UINT32 kWidth = 1324;
constexpr UINT32 kLines = 2112;

// A photograph with black text over it: colour ramps, and every 40th band of rows black text.
struct CardPage {
  std::vector<BYTE> bgr, map;
  CardPage() : bgr(size_t{kWidth} * kLines * 3), map(size_t{kWidth} * kLines, 0xF0) {
    for (UINT32 y = 0; y < kLines; ++y) {
      for (UINT32 x = 0; x < kWidth; ++x) {
        const size_t i = size_t{y} * kWidth + x;
        const bool text = (y / 20) % 2 == 0 && (x / 8) % 3 == 0;
        BYTE* pixel = &bgr[i * 3];
        pixel[0] = text ? 0 : static_cast<BYTE>(x * 255 / kWidth);
        pixel[1] = text ? 0 : static_cast<BYTE>(y * 255 / kLines);
        pixel[2] = text ? 0 : static_cast<BYTE>(128 + 100 * std::sin(x / 50.0));
        if (text) map[i] = 0x01;
      }
    }
  }
};

const CardPage& Page() {
  static const CardPage page;
  return page;
}

HANDLE OpenScratchFile(const WideString& name) {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return CreateFileW((WideString(folder) + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                     nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

void Rewind(HANDLE file) {
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
}

// A job of this thread with a started page, its panel files and line buffer.
class BenchJob {
 public:
  BenchJob(SHORT ribbon, bool specialPanels) {
    job_ = ProcessJobMap().FindOrInsert(GetCurrentThreadId(), nullptr);
    job_->Doc.Duplex = 1;
    job_->Doc.Ribbon = ribbon;
    job_->Doc.Resolution = 600;
    PageSettings& page = job_->Page;
    page.ImageWidth = page.LineWidth = page.SourceStride = kWidth;
    page.ImageHeight = page.LineCount = kLines;
    page.Orientation = 1;
    SideSettings& side = job_->FrontSide;
    side.BlackSettingsOn = 1;
    side.BlackMethodKOnly = 1;
    side.BlackArea = {.X = 0, .Y = 0, .Width = kLines, .Height = kWidth};
    if (specialPanels) {
      side.SpecialPanelsOn = 1;
      side.NonPrintMaskOn = 1;
      side.NonPrintMaskType = 1;
      side.Layers[kLayerS].CoverageMode = 1;
      side.Layers[kLayerS].Value = 200;
      side.Layers[kLayerI].CoverageMode = 3;
    }
    job_->PageCount = 1;
    job_->ImageWidth = job_->LineWidth = job_->PlaneRowBytes = job_->SourceStride = kWidth;
    job_->ImageHeight = job_->LineCount = kLines;
    for (int k = 0; k < kPanelPlaneCount; ++k)
      job_->PanelFiles[k] = OpenScratchFile(TEXT("bench") + WideString(1, WCHAR(TEXT('0') + k)));
    lines_.resize(size_t{kPanelPlaneCount} * kWidth);
    job_->LineBuffer = lines_.data();
  }
  ~BenchJob() {
    for (HANDLE& file : job_->PanelFiles)
      UniqueFileHandle::CloseHeld(file, nullptr);
    ProcessJobMap().Erase(GetCurrentThreadId());
  }
  void Restart() {
    for (int k = 0; k < kPanelPlaneCount; ++k) Rewind(job_->PanelFiles[k]);
    job_->JobState = JobStatePageStarted;
    job_->RowsWritten = 0;
    job_->FirstPrintedLine = job_->LastPrintedLine = -1;
  }

 private:
  CRibbon* job_;
  std::vector<BYTE> lines_;
};

void RunOutputStrip(benchmark::State& state, SHORT ribbon, bool specialPanels) {
  winplat::testing::ScopedMachine machine;
  const CardPage& page = Page();
  BenchJob job(ribbon, specialPanels);
  for (auto _ : state) {
    state.PauseTiming();
    job.Restart();
    state.ResumeTiming();
    if (ZOutputStrip(page.bgr.data(), 0, kLines, page.map.data(), nullptr) != 1)
      state.SkipWithError("strip refused");
  }
}

void BM_OutputStrip(benchmark::State& state) {
  RunOutputStrip(state, 0, false);  // YMCK
}
BENCHMARK(BM_OutputStrip)->Unit(benchmark::kMillisecond);

// YMCKSI with a silver fill, the I panel over the chip area and the chip masked.
void BM_OutputStripSpecialPanels(benchmark::State& state) {
  RunOutputStrip(state, 28, true);
}
BENCHMARK(BM_OutputStripSpecialPanels)->Unit(benchmark::kMillisecond);

// The floor: read each pixel and its map byte once, write Y, M, C, K and two empty special
// planes, each plane to its file in one write.
void BM_OnePassSixPlanes(benchmark::State& state) {
  winplat::testing::ScopedMachine machine;
  const CardPage& page = Page();
  const size_t n = size_t{kWidth} * kLines;
  std::vector<BYTE> planes[kPanelPlaneCount];
  HANDLE files[kPanelPlaneCount];
  for (int k = 0; k < kPanelPlaneCount; ++k) {
    planes[k].resize(n);
    files[k] = OpenScratchFile(TEXT("floor") + WideString(1, WCHAR(TEXT('0') + k)));
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (HANDLE file : files) Rewind(file);
    state.ResumeTiming();
    for (size_t i = 0; i < n; ++i) {
      const BYTE* bgr = &page.bgr[i * 3];
      const bool k = page.map[i] < 0xF0 && (bgr[0] | bgr[1] | bgr[2]) == 0;
      planes[0][i] = k ? 0 : static_cast<BYTE>(255 - bgr[0]);
      planes[1][i] = k ? 0 : static_cast<BYTE>(255 - bgr[1]);
      planes[2][i] = k ? 0 : static_cast<BYTE>(255 - bgr[2]);
      planes[3][i] = k ? 255 : 0;
      planes[4][i] = planes[5][i] = 0;
    }
    for (int k = 0; k < kPanelPlaneCount; ++k) {
      DWORD written = 0;
      WriteFile(files[k], planes[k].data(), static_cast<DWORD>(n), &written, nullptr);
    }
  }
  for (HANDLE& file : files) UniqueFileHandle::CloseHeld(file);
}
BENCHMARK(BM_OnePassSixPlanes)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
