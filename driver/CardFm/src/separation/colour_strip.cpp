#include <algorithm>
#include <climits>

#include "separation/black_extraction.h"
#include "separation/strip_internal.h"

namespace {

// Y, M or C from this value on makes a printed colour line.
constexpr BYTE kPrintedInk = 20;
// The printed colour range that page output sends for half-panel ribbons.
constexpr int kPrintedLinesMost = 950;

void NotePrintedLine(CRibbon& job, INT64 p) {
  if (p > job.LastPrintedLine && p <= SHRT_MAX) {
    if (job.FirstPrintedLine == -1) job.FirstPrintedLine = static_cast<SHORT>(p);
    if (job.LastPrintedLine == -1) job.LastPrintedLine = static_cast<SHORT>(p);
    if (p - job.FirstPrintedLine < kPrintedLinesMost) job.LastPrintedLine = static_cast<SHORT>(p);
  }
}

}  // namespace

void SeparateColourStrip(CRibbon& job, const SideSettings& side, int planeSet, const Strip& strip,
                         const Overlays& overlays) {
  const BlackExtraction black(job, side);
  const StripView view{.rows = strip.rows,
                       .rowBytes = size_t{3} * job.SourceStride,
                       .objectMap = strip.objectMap,
                       .mapBytes = job.LineWidth,
                       .cols = std::min(job.ImageWidth, job.LineWidth),
                       .rowCount = strip.rowCount};
  const size_t width = job.PlaneRowBytes;
  const Replacing rule = ReplacingRule(job);

  for (UINT32 r = 0; r < strip.rowCount; ++r) {
    const UINT32 p = strip.firstRow + r;
    const size_t pageRow = size_t{p} * job.LineWidth;
    BYTE* line = ClearLineBuffer(job);
    BYTE used[kPanelPlaneCount] = {};
    bool printed = false;
    for (UINT32 x = 0; x < view.cols; ++x) {
      const BYTE* bgr = view.Pixel(r, x);
      Inks inks = black.IsBlack(bgr) ? black.Separate(view, r, p, x) : PlainInks(bgr);
      BYTE first = overlays.Special(0, pageRow, x);
      BYTE second = overlays.Special(1, pageRow, x);
      const bool masked = overlays.Masked(x, p);
      switch (rule) {
        case Replacing::FirstReplacesInks:
          if (first != 0 || masked) inks = {};
          break;
        case Replacing::SecondReplacesAll:
          if (second != 0 || masked) inks = {}, first = 0;
          break;
        case Replacing::None:
          if (masked) inks = {}, first = 0, second = 0;
          break;
      }
      const BYTE values[kPanelPlaneCount] = {inks.y, inks.m, inks.c, inks.k, first, second};
      for (int plane = 0; plane < kPanelPlaneCount; ++plane) {
        line[plane * width + x] = values[plane];
        used[plane] |= values[plane];
      }
      printed = printed || inks.y >= kPrintedInk || inks.m >= kPrintedInk || inks.c >= kPrintedInk;
    }
    for (int plane = 0; plane < kPanelPlaneCount; ++plane) {
      if (used[plane] == 0) continue;
      job.SideHasData[planeSet] = 1;
      job.PlaneUsed[planeSet][plane] = 1;
    }
    if (printed) NotePrintedLine(job, p);
    WritePlaneRows(job, PlaneRows::All, planeSet);
  }
}
