// The whole print path of a duplex card, DrvStartDoc to the last byte at the port, per card
// side, on a machine as a user has it (the status monitor serves its pipe), with the peak
// memory of the process while the job prints, the processor time of all its threads and the
// page faults of its fresh memory; beside it the same card taken apart, so that a slow print
// shows where its time goes:
// - BM_CoreDrawing: the printer core drawing each side's bands through the plug-in's drawing
//   hooks (arg 1: the core's own rasterising left out, so only the hooks' marking remains);
// - BM_PrintStages: each side as the plug-in collected it, run again through the plug-in's
//   collection, sharpening and hand-over with the real libraries, every stage timed (arg 1:
//   without colour matching, so that the difference is the matching's). Its device lives for
//   the whole run, so its buffers are warm: what the whole path takes beyond the stages and
//   the drawing is mostly the first touch of each document's fresh memory;
// - BM_ConvertSide: the plug-in's conversion of a side alone, plain, with colour adjustment,
//   with colour matching.
// The format library's steps have their own benchmark (format_bench) with their floors.
#include <benchmark/benchmark.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>
#include <windows.h>
#include <wide_string.h>
#include <winspool.h>
#include <unique_printer.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "duplex_card.h"
#include "job_header.h"
#include "page_collection.h"
#include "page_conversion.h"
#include "page_output.h"
#include "printer_core/printer_core.h"
#include "status_monitor_standin.h"

namespace {

using namespace printer_core;
using bench_card::kCard;
using Clock = std::chrono::steady_clock;

const LONG kBandHeight = JobOptions{}.bandHeight;

std::unique_ptr<PrinterCore> LoadCore(benchmark::State& state) {
  std::string error;
  auto core = PrinterCore::Load(TEXT("TLV820.dll"), &error);
  if (!core) state.SkipWithError(error.c_str());
  return core;
}

// Milliseconds per card side, from a total over all iterations.
benchmark::Counter PerSide(double seconds) {
  return benchmark::Counter(seconds * 1000.0 / 2.0, benchmark::Counter::kAvgIterations);
}

// Two sides an iteration, as seconds per side of the run's time.
benchmark::Counter SecondsPerSide(const benchmark::State& state) {
  return benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's peak resident memory since the last ResetPeakMemory, in MB (0 when the
// system does not tell).
double PeakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The processor time of all the process's threads, and its page faults that found no page.
struct ProcessUsage {
  double seconds = 0;
  double faults = 0;

  static ProcessUsage Now() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    const auto time = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {time(usage.ru_utime) + time(usage.ru_stime), static_cast<double>(usage.ru_minflt)};
  }
  ProcessUsage operator-(const ProcessUsage& earlier) const {
    return {seconds - earlier.seconds, faults - earlier.faults};
  }
  ProcessUsage& operator+=(const ProcessUsage& more) {
    seconds += more.seconds;
    faults += more.faults;
    return *this;
  }
};

void BM_PrintDuplexCard(benchmark::State& state) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({});
  v820::testing::StatusMonitorStandIn monitor;
  if (!monitor.Started()) {
    state.SkipWithError("the status monitor did not start");
    return;
  }
  auto core = LoadCore(state);
  if (!core) return;
  const Document document = bench_card::DuplexCard();
  const JobOptions options = bench_card::DuplexOptions();
  double peak = 0;
  ProcessUsage used;
  for (auto _ : state) {
    state.PauseTiming();
    ResetPeakMemory();
    const ProcessUsage before = ProcessUsage::Now();
    state.ResumeTiming();
    if (!Print(*core, document, options).ok) state.SkipWithError("the print failed");
    state.PauseTiming();
    used += ProcessUsage::Now() - before;
    peak = std::max(peak, PeakMemoryMb());
    winplat::testing::RemovePrinter(TEXT("V820"));
    winplat::testing::AddPrinter({});
    state.ResumeTiming();
  }
  state.counters["side"] = SecondsPerSide(state);
  state.counters["peak_MB"] = peak;
  state.counters["cpu_ms"] = PerSide(used.seconds);  // all threads, per side
  state.counters["faults"] =
      benchmark::Counter(used.faults / 2.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrintDuplexCard)->Unit(benchmark::kMillisecond)->UseRealTime();

BOOL SkipCopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
  return TRUE;
}
BOOL SkipBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                BRUSHOBJ*, POINTL*, ROP4) {
  return TRUE;
}
BOOL SkipTextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                 POINTL*, MIX) {
  return TRUE;
}

void BM_CoreDrawing(benchmark::State& state) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({});
  auto core = LoadCore(state);
  if (!core) return;
  const Document document = bench_card::DuplexCard();
  JobOptions options = bench_card::DuplexOptions();
  if (state.range(0) == 1)
    options.replacedFunctions = {{INDEX_DrvCopyBits, reinterpret_cast<PFN>(SkipCopyBits)},
                                 {INDEX_DrvBitBlt, reinterpret_cast<PFN>(SkipBitBlt)},
                                 {INDEX_DrvTextOut, reinterpret_cast<PFN>(SkipTextOut)}};
  CoreDevice device(*core, options, kCard);
  WideString name = TEXT("Card");
  DOC_INFO_1W info = {.pDocName = name.data()};
  const DWORD job = StartDocPrinterW(device.Devobj().hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
  SURFOBJ* surface = device.Surface();
  if (job == 0 || !device.Call<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(surface, name.data(), job) ||
      !device.Call<PFN_DrvStartPage>(INDEX_DrvStartPage)(surface)) {
    state.SkipWithError("the document did not start");
    return;
  }
  // Bands are drawn and never handed to ImageProcessing, so no page collects.
  for (auto _ : state) {
    for (const Page& page : document.pages) {
      device.SetCurrentPage(&page);
      for (LONG top = 0; device.SetBand(top); top += kBandHeight)
        for (const PageObject& object : page.objects) device.Draw(object);
    }
  }
  device.SetCurrentPage(nullptr);
  device.Call<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(surface, 0);
  EndDocPrinter(device.Devobj().hPrinter);
  state.counters["side"] = SecondsPerSide(state);
}
BENCHMARK(BM_CoreDrawing)->Arg(0)->Arg(1)->ArgName("hooks_only")->Unit(benchmark::kMillisecond);

// A side as the plug-in held it when its page was sent: its rows before sharpening and the
// object map its drawing hooks marked.
struct CollectedSide {
  BITMAPINFOHEADER header;
  DWORD callbackId;
  DWORD rotate180;
  std::vector<BYTE> rows;
  std::vector<BYTE> map;
};

struct CollectedCard : PageObserver {
  DEVMODEW publicDm = {};
  std::vector<BYTE> privateDm;
  std::vector<CollectedSide> sides;

  void PageSent(CoreDevice& device, int) override {
    const RenderPdev& pdev = *PdevOf(&device.Devobj());
    publicDm = device.PublicDevmode();
    privateDm.assign(device.PrivateDevmode(), device.PrivateDevmode() + sizeof(PrivateDevmode));
    sides.push_back(
        {.header = pdev.BandHeader,
         .callbackId = pdev.CallbackId,
         .rotate180 = pdev.Rotate180,
         .rows = {pdev.PageBuffer.Data(), pdev.PageBuffer.Data() + pdev.PageBuffer.Size()},
         .map = {pdev.ObjectMap.Data(), pdev.ObjectMap.Data() + pdev.ObjectMap.Size()}});
  }
};

// The format library's calls of the stages, timed around the real entry points.
struct StageTimes {
  PFN_ZOutputStrip outputStrip;
  PFN_ZEndPage endPage;
  double separation = 0, output = 0;
} stages;

int TimedOutputStrip(const BYTE* rows, UINT32 first, UINT32 count, const BYTE* map, void* x) {
  const auto start = Clock::now();
  const int result = stages.outputStrip(rows, first, count, map, x);
  stages.separation += Since(start);
  return result;
}
int TimedEndPage(int lastPage) {
  const auto start = Clock::now();
  const int result = stages.endPage(lastPage);
  stages.output += Since(start);
  return result;
}

void BM_PrintStages(benchmark::State& state) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({});
  auto core = LoadCore(state);
  if (!core) return;
  CollectedCard card;
  if (!Print(*core, bench_card::DuplexCard(), bench_card::DuplexOptions(), &card).ok ||
      card.sides.size() != 2) {
    state.SkipWithError("the card did not print");
    return;
  }
  if (state.range(0) == 1) card.publicDm.dmICMMethod = DMICMMETHOD_NONE;

  RenderPdev pdev;
  DEVOBJ devobj = {.dwSize = sizeof(DEVOBJ),
                   .pdevOEM = &pdev,
                   .pPublicDM = &card.publicDm,
                   .pOEMDM = card.privateDm.data()};
  if (!LoadDocumentLibraries(&devobj)) {
    state.SkipWithError("the libraries did not load");
    return;
  }
  stages = {.outputStrip = pdev.Libraries.ZOutputStrip, .endPage = pdev.Libraries.ZEndPage};
  pdev.Libraries.ZOutputStrip = TimedOutputStrip;
  pdev.Libraries.ZEndPage = TimedEndPage;
  pdev.ObjectMap.Allocate(static_cast<DWORD>(card.sides[0].map.size()));
  std::vector<BYTE> band;

  double collect = 0, sharpen = 0, handOver = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), &devobj.hPrinter, nullptr);
    WideString name = TEXT("Card");
    DOC_INFO_1W info = {.pDocName = name.data()};
    StartDocPrinterW(devobj.hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
    state.ResumeTiming();
    for (size_t i = 0; i < card.sides.size(); ++i) {
      const CollectedSide& side = card.sides[i];
      std::copy(side.map.begin(), side.map.end(), pdev.ObjectMap.Data());
      pdev.PageNumber = static_cast<DWORD>(i + 1);
      pdev.Rotate180 = side.rotate180;
      pdev.Flags |= kPageOpen;
      // The bands again as the core handed them over.
      const DWORD rowBytes = side.header.biSizeImage / static_cast<DWORD>(side.header.biHeight);
      for (LONG top = 0; top < side.header.biHeight; top += kBandHeight) {
        const LONG rows = std::min(kBandHeight, side.header.biHeight - top);
        BITMAPINFOHEADER header = side.header;
        header.biHeight = rows;
        header.biSizeImage = rowBytes * static_cast<DWORD>(rows);
        const BYTE* from = side.rows.data() + static_cast<size_t>(top) * rowBytes;
        band.assign(from, from + header.biSizeImage);
        IPPARAMS params = {.dwSize = sizeof(IPPARAMS), .ptOffset = {0, top}, .bBanding = TRUE};
        PBYTE result = nullptr;
        const auto start = Clock::now();
        CollectBand(&devobj, band.data(), &header, side.callbackId, &params, &result);
        collect += Since(start);
      }
      auto start = Clock::now();
      SharpenCollectedPage(&devobj);
      sharpen += Since(start);
      start = Clock::now();
      if (!ProcessCollectedPage(&devobj, i + 1 == card.sides.size() ? 1 : 0))
        state.SkipWithError("a page was not handed over");
      handOver += Since(start);
      ClearPageCollection(pdev);
    }
    state.PauseTiming();
    EndDocPrinter(devobj.hPrinter);
    UniquePrinterHandle::CloseHeld(devobj.hPrinter);
    winplat::testing::RemovePrinter(TEXT("V820"));
    winplat::testing::AddPrinter({});
    state.ResumeTiming();
  }
  FreeDocumentLibraries(pdev);
  state.counters["collect_ms"] = PerSide(collect);
  state.counters["sharpen_ms"] = PerSide(sharpen);
  state.counters["convert_ms"] = PerSide(handOver - stages.separation - stages.output);
  state.counters["separate_ms"] = PerSide(stages.separation);
  state.counters["compress_write_ms"] = PerSide(stages.output);
}
BENCHMARK(BM_PrintStages)->Arg(0)->Arg(1)->ArgName("no_matching")->Unit(benchmark::kMillisecond);

int StartPage(const PageSettings*) {
  return 1;
}
int OutputStrip(const BYTE*, UINT32, UINT32, const BYTE*, void*) {
  return 1;
}
int EndPage(int) {
  return 0;
}
void Adjust(BYTE* rgb, int count, signed char, signed char, signed char) {
  for (int i = 0; i < count * 3; ++i) rgb[i] = static_cast<BYTE>(rgb[i] ^ 1);
}

// The card's photo with noise in every pixel, as a scanned photograph has it: hardly a colour
// repeats.
std::vector<BYTE> NoisyPhoto() {
  std::vector<BYTE> bits = bench_card::Photo().bits;
  uint32_t seed = 7;
  for (BYTE& b : bits) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<BYTE>(std::clamp(b + static_cast<int>(seed >> 28) - 8, 0, 255));
  }
  return bits;
}

// One side's conversion: arg 0 plain, 1 with colour adjustment, 2 with colour matching, 3 with
// colour matching of the noisy photo.
void BM_ConvertSide(benchmark::State& state) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({});
  PrivateDevmode dm = {};
  SetPrivateDevmodeDefaults(nullptr, &dm);
  dm.FrontSide.Brightness = state.range(0) == 1 ? 10 : 0;
  DEVMODEW publicDm = {};
  publicDm.dmSize = sizeof publicDm;
  publicDm.dmOrientation = DMORIENT_PORTRAIT;
  publicDm.dmDuplex = DMDUP_SIMPLEX;
  publicDm.dmICMMethod = state.range(0) >= 2 ? DMICMMETHOD_DRIVER : DMICMMETHOD_NONE;
  RenderPdev pdev;
  DEVOBJ devobj = {};
  devobj.pdevOEM = &pdev;
  devobj.pPublicDM = &publicDm;
  devobj.pOEMDM = &dm;
  pdev.Libraries.ZStartPage = StartPage;
  pdev.Libraries.ZOutputStrip = OutputStrip;
  pdev.Libraries.ZEndPage = EndPage;
  pdev.Libraries.ColorAdjustmentN = Adjust;
  const std::vector<BYTE> photo = state.range(0) == 3 ? NoisyPhoto() : bench_card::Photo().bits;
  pdev.PageBuffer.Allocate(static_cast<DWORD>(photo.size()));
  pdev.BandHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                     .biWidth = kCard.cx,
                     .biHeight = kCard.cy,
                     .biPlanes = 1,
                     .biBitCount = 24,
                     .biSizeImage = static_cast<DWORD>(photo.size())};
  pdev.CallbackId = 5;
  pdev.ObjectMap.Allocate(static_cast<DWORD>(kCard.cx * kCard.cy));
  JobHeader header;
  BuildJobHeader(&header, &devobj);
  const ProcessUsage before = ProcessUsage::Now();
  for (auto _ : state) {
    std::copy(photo.begin(), photo.end(), pdev.PageBuffer.Data());
    benchmark::DoNotOptimize(
        ConvertPage(&devobj, pdev.PageBuffer.Data(), pdev.PageBuffer.Size(), header, 0));
  }
  // All threads, the copy of the photo included.
  state.counters["cpu_ms"] = benchmark::Counter((ProcessUsage::Now() - before).seconds * 1000.0,
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConvertSide)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgName("plain_adjusted_matched_noisy")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
