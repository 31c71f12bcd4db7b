// The whole print path of a duplex card, DrvStartDoc to the last byte at the port, per card
// side; beside it the plug-in's own steps of one side, so that a slow print shows where its
// time goes: placing and the pixel pass (conversion), with colour adjustment, with colour
// matching. The format library's steps (separation, compression, writing) have their own
// benchmark (format_bench).
#include <benchmark/benchmark.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include <cmath>
#include <memory>
#include <string>

#include "job_header.h"
#include "page_conversion.h"
#include "printer_core/printer_core.h"

namespace {

using namespace printer_core;

constexpr SIZEL kCard = {1324, 2112};

Image Photo() {
  Image image = Image::Blank(kCard.cx, kCard.cy);
  for (LONG y = 0; y < kCard.cy; ++y)
    for (LONG x = 0; x < kCard.cx; ++x)
      image.SetPixel(x, y, ((x * 255 / kCard.cx) << 16) | ((y * 255 / kCard.cy) << 8) |
                               static_cast<ULONG>(128 + 100 * std::sin(x / 50.0)));
  return image;
}

Document DuplexCard() {
  Document document{.name = u"Card", .pageSize = kCard, .pages = {}};
  Page front;
  ImageObject photo;
  photo.image = Photo();
  photo.dest = {0, 0, kCard.cx, kCard.cy};
  front.objects.emplace_back(std::move(photo));
  Page back;
  back.objects.emplace_back(TextObject{.origin = {100, 200}, .text = u"V820 CARD", .color = 0});
  for (LONG x = 100; x < 700; x += 20)
    back.objects.emplace_back(RectObject{{x, 1600, x + 8, 1860}, 0});
  document.pages.push_back(std::move(front));
  document.pages.push_back(std::move(back));
  return document;
}

void BM_PrintDuplexCard(benchmark::State& state) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({});
  std::string error;
  auto core = PrinterCore::Load(u"TLV820.dll", &error);
  if (!core) {
    state.SkipWithError(error.c_str());
    return;
  }
  const Document document = DuplexCard();
  JobOptions options;
  options.configure = [](DEVMODEW& publicDm, BYTE*) {
    publicDm.dmOrientation = DMORIENT_PORTRAIT;
    publicDm.dmDuplex = DMDUP_VERTICAL;
  };
  for (auto _ : state) {
    if (!Print(*core, document, options).ok) state.SkipWithError("the print failed");
    state.PauseTiming();
    winplat::testing::RemovePrinter(u"V820");
    winplat::testing::AddPrinter({});
    state.ResumeTiming();
  }
  state.counters["side"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintDuplexCard)->Unit(benchmark::kMillisecond)->UseRealTime();

int StartPage(const PageSettings*) { return 1; }
int OutputStrip(const BYTE*, UINT32, UINT32, const BYTE*, void*) { return 1; }
int EndPage(int) { return 0; }
void Adjust(BYTE* rgb, int count, signed char, signed char, signed char) {
  for (int i = 0; i < count * 3; ++i) rgb[i] = static_cast<BYTE>(rgb[i] ^ 1);
}

// One side's conversion: arg 0 plain, 1 with colour adjustment, 2 with colour matching.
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
  publicDm.dmICMMethod = state.range(0) == 2 ? DMICMMETHOD_DRIVER : DMICMMETHOD_NONE;
  RenderPdev pdev;
  DEVOBJ devobj = {};
  devobj.pdevOEM = &pdev;
  devobj.pPublicDM = &publicDm;
  devobj.pOEMDM = &dm;
  pdev.Libraries.ZStartPage = StartPage;
  pdev.Libraries.ZOutputStrip = OutputStrip;
  pdev.Libraries.ZEndPage = EndPage;
  pdev.Libraries.ColorAdjustmentN = Adjust;
  const Image photo = Photo();
  pdev.PageBuffer.Allocate(static_cast<DWORD>(photo.bits.size()));
  pdev.BandHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                     .biWidth = kCard.cx,
                     .biHeight = kCard.cy,
                     .biPlanes = 1,
                     .biBitCount = 24,
                     .biSizeImage = static_cast<DWORD>(photo.bits.size())};
  pdev.CallbackId = 5;
  pdev.ObjectMap.Allocate(static_cast<DWORD>(kCard.cx * kCard.cy));
  JobHeader header;
  BuildJobHeader(&header, &devobj);
  for (auto _ : state) {
    std::copy(photo.bits.begin(), photo.bits.end(), pdev.PageBuffer.Data());
    benchmark::DoNotOptimize(
        ConvertPage(&devobj, pdev.PageBuffer.Data(), pdev.PageBuffer.Size(), header, 0));
  }
}
BENCHMARK(BM_ConvertSide)->Arg(0)->Arg(1)->Arg(2)->ArgName("plain_adjusted_matched")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
