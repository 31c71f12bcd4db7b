/*
 * Turns a colour strip into rows of six printer planes, one image row at a time. Each pixel is
 * inverted into yellow, magenta and cyan, or handed to the black rules when it is dark enough, and
 * then special panels and the mask are laid over the finished row. Only after that are the job's
 * plane flags and printed line range updated, so ink removed by an overlay does not count. The
 * batch takes each row as it is completed and is flushed once after the last.
 */
#include <algorithm>
#include <climits>
#include <vector>

#include "separation/black_extraction.h"
#include "separation/strip_internal.h"

namespace {

// Y, M or C from this value on makes a printed colour line.
constexpr BYTE kPrintedInk = 20;
// The printed colour range that page output sends for half-panel ribbons.
constexpr int kPrintedLinesMost = 950;

// Widens the job's printed range, where -1 means no line yet. Rows beyond SHRT_MAX are ignored
// because the fields are SHORT. With a first line of 100, row 1049 can still become the last line,
// but row 1050 leaves it unchanged.
void NotePrintedLine(CRibbon& job, INT64 p) {
  if (p > job.LastPrintedLine && p <= SHRT_MAX) {
    if (job.FirstPrintedLine == -1) job.FirstPrintedLine = static_cast<SHORT>(p);
    if (job.LastPrintedLine == -1) job.LastPrintedLine = static_cast<SHORT>(p);
    if (p - job.FirstPrintedLine < kPrintedLinesMost) job.LastPrintedLine = static_cast<SHORT>(p);
  }
}

struct PlaneRow {
  BYTE* y;
  BYTE* m;
  BYTE* c;
  BYTE* k;
  BYTE* first;
  BYTE* second;
};

// Lays the special panels and the mask over cols pixels of a row. Where a replacing panel
// prints, or the mask is set, the pixel loses its inks and the panels the rule names; `hits`
// holds cols bytes of scratch.
void LayOverlays(const PlaneRow& out, const RowOverlays& over, Replacing rule, UINT32 cols,
                 BYTE* hits) {
  for (int k = 0; k < 2; ++k)
    if (over.special[k])
      std::copy(over.special[k], over.special[k] + cols, k ? out.second : out.first);
  // The covering panel is spared by its own rule: FirstReplacesInks clears Y, M, C and K,
  // SecondReplacesAll clears the first panel too, and None lets the mask clear all six planes.
  const BYTE* cover = rule == Replacing::FirstReplacesInks   ? out.first
                      : rule == Replacing::SecondReplacesAll ? out.second
                                                             : nullptr;
  if (cover)
    std::copy(cover, cover + cols, hits);
  else
    std::fill(hits, hits + cols, BYTE{0});
  // The mask adds to the panel's hits and may be narrower than the row; pixels past maskCols
  // depend on the panel alone.
  if (over.mask)
    for (UINT32 x = 0, n = std::min(cols, over.maskCols); x < n; ++x) hits[x] |= over.mask[x];

  BYTE* cleared[6] = {out.y, out.m, out.c, out.k};
  int count = 4;
  if (rule != Replacing::FirstReplacesInks) cleared[count++] = out.first;
  if (rule == Replacing::None) cleared[count++] = out.second;
  for (int plane = 0; plane < count; ++plane)
    for (UINT32 x = 0; x < cols; ++x) cleared[plane][x] &= hits[x] ? BYTE{0} : BYTE{0xFF};
}

// Any nonzero byte counts here, so a faint ink value of 5 marks its plane as used although
// AnyPrinted ignores it.
bool AnyInk(const BYTE* row, size_t bytes) {
  BYTE any = 0;
  for (size_t x = 0; x < bytes; ++x) any |= row[x];
  return any != 0;
}

bool AnyPrinted(const BYTE* row, UINT32 cols) {
  bool printed = false;
  for (UINT32 x = 0; x < cols; ++x) printed |= row[x] >= kPrintedInk;
  return printed;
}

}  // namespace

void SeparateColourStrip(CRibbon& job, const SideSettings& side, int planeSet, const Strip& strip,
                         const Overlays& overlays) {
  const BlackExtraction black(job, side);
  // The narrower of image and line width bounds the columns, so x stays within both the pixel row
  // and the object map row.
  const StripView view{.rows = strip.rows,
                       .rowBytes = size_t{3} * job.SourceStride,
                       .objectMap = strip.objectMap,
                       .mapBytes = job.LineWidth,
                       .cols = std::min(job.ImageWidth, job.LineWidth),
                       .rowCount = strip.rowCount};
  const Replacing rule = ReplacingRule(job);
  PlaneRowBatch batch(job, PlaneRows::All, planeSet);
  std::vector<BYTE>& hits = job.Separation.hits;
  // Scratch kept in the job and shared by the rows; LayOverlays overwrites it before reading it.
  hits.resize(view.cols);

  for (UINT32 r = 0; r < strip.rowCount; ++r) {
    const UINT32 p = strip.firstRow + r;
    const PlaneRow out{batch.Row(0), batch.Row(1), batch.Row(2),
                       batch.Row(3), batch.Row(4), batch.Row(5)};
    for (UINT32 x = 0; x < view.cols; ++x) {
      const BYTE* bgr = view.Pixel(r, x);
      // Pixels are stored blue, green, red, so the channels are passed in reverse. The black rules
      // need both the strip row r, for neighbours, and the page row p, for areas.
      const Inks inks = black.IsBlackPixel(bgr[2], bgr[1], bgr[0]) ? black.Separate(view, r, p, x)
                                                                   : PlainInks(bgr);
      out.y[x] = inks.y, out.m[x] = inks.m, out.c[x] = inks.c, out.k[x] = inks.k;
    }
    const RowOverlays over = overlays.Row(job, p);
    if (over.special[0] || over.special[1] || over.mask)
      LayOverlays(out, over, rule, view.cols, hits.data());

    const BYTE* planes[kPanelPlaneCount] = {out.y, out.m, out.c, out.k, out.first, out.second};
    for (int plane = 0; plane < kPanelPlaneCount; ++plane) {
      if (!AnyInk(planes[plane], view.cols)) continue;
      // Flags are only ever set here, so they accumulate over successive strips of a side.
      job.SideHasData[planeSet] = 1;
      job.PlaneUsed[planeSet][plane] = 1;
    }
    // K and the special panels do not extend the colour line range.
    if (AnyPrinted(out.y, view.cols) || AnyPrinted(out.m, view.cols) ||
        AnyPrinted(out.c, view.cols))
      NotePrintedLine(job, p);
    // Blank rows are written as well, so the batch gets one call per strip row.
    batch.WritePlaneRows();
  }
  batch.Flush();
}
