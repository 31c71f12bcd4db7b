// Page output of one card side at 600 dpi (1324 x 2112): ZStartPage, the planes written into the
// panel files as strip separation leaves them, ZEndPage; for a full-bleed photo and a typical
// ID card, compression off and on, in ms per side with the stream bytes per side. Beside them
// the floors: the planes' bytes written to files and read back once, and LZO1X-1 alone on the
// same planes.
#include <benchmark/benchmark.h>

#include <lzo/lzo1x.h>
#include <windows.h>
#include <winspool.h>

#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>
#include <unique_handle.h>
#include <unique_printer.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "format_library.h"
#include "job/job_map.h"

namespace {

constexpr WORD kWidth = 1324;
constexpr WORD kLines = 2112;
constexpr size_t kPlaneBytes = size_t{kWidth} * kLines;

enum Content { kPhoto = 0, kIdCard = 1 };

// Planes 0..3 (Y, M, C, K) of a side; an empty plane carries no ink.
struct Side {
  std::vector<BYTE> planes[4];
};

BYTE Clamp(double v) {
  return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Smooth colour with the grain of a photograph.
void PaintPhoto(Side& side, WORD left, WORD top, WORD right, WORD bottom) {
  uint32_t seed = 12345;
  for (int p = 0; p < 3; ++p) side.planes[p].resize(kPlaneBytes, 0);
  for (WORD y = top; y < bottom; ++y) {
    for (WORD x = left; x < right; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const double grain = static_cast<double>((seed >> 24) & 7) - 3.5;
      const size_t i = size_t{y} * kWidth + x;
      side.planes[0][i] = Clamp(128 + 90 * std::sin(x / 97.0) * std::cos(y / 151.0) + grain);
      side.planes[1][i] = Clamp(110 + 80 * std::cos((x + y) / 173.0) + grain);
      side.planes[2][i] = Clamp(100 + 70 * std::sin(y / 61.0 + x / 233.0) + grain);
    }
  }
}

const Side& MakeSide(Content content) {
  static const Side sides[2] = {
      [] {
        Side side;
        PaintPhoto(side, 0, 0, kWidth, kLines);
        return side;
      }(),
      [] {
        // White card: a portrait, a colour band with the issuer's name, lines of black text.
        Side side;
        PaintPhoto(side, 80, 700, 560, 1300);
        for (WORD y = 100; y < 260; ++y)
          for (WORD x = 0; x < kWidth; ++x) {
            side.planes[0][size_t{y} * kWidth + x] = 200;
            side.planes[1][size_t{y} * kWidth + x] = 40;
          }
        side.planes[3].resize(kPlaneBytes, 0);
        for (WORD line = 0; line < 8; ++line)
          for (WORD y = 0; y < 36; ++y)
            for (WORD x = 620; x < 1250; ++x)
              if (((x / 5) * 7 + y / 3 + line) % 5 < 2)
                side.planes[3][static_cast<size_t>(720 + line * 70 + y) * kWidth + x] = 255;
        return side;
      }(),
  };
  return sides[content];
}

class Printer {
 public:
  Printer() {
    winplat::testing::AddPrinter({});
    OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), handle_.Put(), nullptr);
    StartDocument();
  }
  ~Printer() { AbortPrinter(handle_.Get()); }
  // A fresh spool file, so that the runs do not fill the disk.
  void StartDocument() {
    DOC_INFO_1W info = {.pDocName = const_cast<LPWSTR>(TEXT("Bench")),
                        .pOutputFile = nullptr,
                        .pDatatype = nullptr};
    AbortPrinter(handle_.Get());
    StartDocPrinterW(handle_.Get(), 1, reinterpret_cast<LPBYTE>(&info));
  }
  HANDLE handle() const { return handle_.Get(); }

 private:
  UniquePrinterHandle handle_;
};

void WriteWhole(HANDLE file, const std::vector<BYTE>& bytes) {
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void BM_PageOutput(benchmark::State& state) {
  const Side& side = MakeSide(static_cast<Content>(state.range(0)));
  winplat::testing::ScopedMachine machine;
  Printer printer;
  DocSettings doc = {};
  std::memcpy(doc.PrinterName, TEXT("V820"), sizeof TEXT("V820"));
  doc.Copies = 1;
  doc.Resolution = 600;
  doc.CompressData = static_cast<SHORT>(state.range(1));
  ZStartJob();
  ZStartDoc(&doc, printer.handle(), nullptr);
  PageSettings page = {};
  page.ImageWidth = page.LineWidth = page.SourceStride = kWidth;
  page.ImageHeight = page.LineCount = kLines;
  CRibbon* job = ProcessJobMap().Find(GetCurrentThreadId());
  int64_t streamBytes = 0;
  for (auto _ : state) {
    ZStartPage(&page);
    for (int p = 0; p < 4; ++p) {
      if (side.planes[p].empty()) continue;
      WriteWhole(job->PanelFiles[p], side.planes[p]);
      job->PlaneUsed[0][p] = job->SideHasData[0] = 1;
    }
    job->RowsWritten = kLines;
    streamBytes = ZEndPage(1);
    state.PauseTiming();
    printer.StartDocument();
    state.ResumeTiming();
  }
  ZEndDoc();
  ZEndJob();
  state.counters["stream_bytes"] = static_cast<double>(streamBytes);
}
BENCHMARK(BM_PageOutput)
    ->ArgNames({"content", "compress"})
    ->ArgsProduct({{kPhoto, kIdCard}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The floor of the uncompressed side: every used plane written to a file of its own and read
// back once.
void BM_FloorWriteRead(benchmark::State& state) {
  const Side& side = MakeSide(static_cast<Content>(state.range(0)));
  winplat::testing::ScopedMachine machine;
  std::vector<BYTE> back(kPlaneBytes);
  const WCHAR* names[4] = {TEXT("C:\\floor0.tmp"), TEXT("C:\\floor1.tmp"), TEXT("C:\\floor2.tmp"),
                           TEXT("C:\\floor3.tmp")};
  for (auto _ : state) {
    for (int p = 0; p < 4; ++p) {
      if (side.planes[p].empty()) continue;
      {
        const UniqueFileHandle file(CreateFileW(names[p], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, 0, nullptr));
        WriteWhole(file.Get(), side.planes[p]);
        SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN);
        DWORD got = 0;
        ReadFile(file.Get(), back.data(), static_cast<DWORD>(kPlaneBytes), &got, nullptr);
        benchmark::DoNotOptimize(back.data());
      }
      DeleteFileW(names[p]);
    }
  }
}
BENCHMARK(BM_FloorWriteRead)
    ->ArgName("content")
    ->Arg(kPhoto)
    ->Arg(kIdCard)
    ->Unit(benchmark::kMillisecond);

// The floor of the compressed side: LZO1X-1 alone on every used plane.
void BM_FloorLzo(benchmark::State& state) {
  const Side& side = MakeSide(static_cast<Content>(state.range(0)));
  lzo_init();
  std::vector<BYTE> packed(kPlaneBytes + kPlaneBytes / 16 + 67);
  std::vector<BYTE> work(LZO1X_1_MEM_COMPRESS);
  int64_t packedBytes = 0;
  for (auto _ : state) {
    packedBytes = 0;
    for (const std::vector<BYTE>& plane : side.planes) {
      if (plane.empty()) continue;
      lzo_uint length = 0;
      lzo1x_1_compress(plane.data(), plane.size(), packed.data(), &length, work.data());
      packedBytes += static_cast<int64_t>(length);
      benchmark::DoNotOptimize(packed.data());
    }
  }
  state.counters["packed_bytes"] = static_cast<double>(packedBytes);
}
BENCHMARK(BM_FloorLzo)
    ->ArgName("content")
    ->Arg(kPhoto)
    ->Arg(kIdCard)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
