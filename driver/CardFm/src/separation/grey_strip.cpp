#include <algorithm>

#include "halftone/halftoner.h"
#include "separation/strip_internal.h"

// A black-only side: the grey rows are halftoned into dots over a copy of the strip's
// ObjectMap rows (a method that leaves pixels untouched leaves their map bytes), and K is the
// inverse of the dots. Y, M and C get no rows; the printed colour lines are left alone.
void SeparateGreyStrip(CRibbon& job, const SideSettings& side, int planeSet, const Strip& strip,
                       const Overlays& overlays) {
  const UINT32 width = job.PlaneRowBytes;
  SeparationBuffers& buffers = job.Separation;
  buffers.greyRows.assign(strip.rows, strip.rows + size_t{strip.rowCount} * job.SourceStride);
  buffers.greyDots.assign(strip.objectMap, strip.objectMap + size_t{strip.rowCount} * width);
  Halftoner().Halftone(side.HalftoneMode, buffers.greyRows.data(), buffers.greyDots.data(),
                       strip.rowCount, width, job.SourceStride);

  const Replacing rule = ReplacingRule(job);
  PlaneRowBatch batch(job, PlaneRows::KAndSpecial, planeSet);
  for (UINT32 r = 0; r < strip.rowCount; ++r) {
    const UINT32 p = strip.firstRow + r;
    const BYTE* dots = buffers.greyDots.data() + size_t{r} * width;
    BYTE* k = batch.Row(3);
    BYTE* first = batch.Row(4);
    BYTE* second = batch.Row(5);
    BYTE ink = 0;
    for (UINT32 x = 0; x < width; ++x) ink |= k[x] = static_cast<BYTE>(255 - dots[x]);
    // The first ink of the page marks K and the special planes there are as used.
    if (ink != 0 && job.SideHasData[planeSet] == 0) {
      job.SideHasData[planeSet] = 1;
      job.PlaneUsed[planeSet][3] = 1;
      if (overlays.special[0]) job.PlaneUsed[planeSet][4] = 1;
      if (overlays.special[1]) job.PlaneUsed[planeSet][5] = 1;
    }

    const RowOverlays over = overlays.Row(job, p);
    if (over.special[0]) std::copy(over.special[0], over.special[0] + width, first);
    if (over.special[1]) std::copy(over.special[1], over.special[1] + width, second);
    if (rule == Replacing::FirstReplacesInks && over.special[0])
      for (UINT32 x = 0; x < width; ++x)
        if (first[x] != 0) k[x] = 0;
    if (rule == Replacing::SecondReplacesAll && over.special[1])
      for (UINT32 x = 0; x < width; ++x)
        if (second[x] != 0) k[x] = 0;
    // A masked dot prints no K, and keeps a special panel only where that panel replaces the
    // others.
    const UINT32 maskCols = std::min(width, over.maskCols);
    for (UINT32 x = 0; x < maskCols; ++x) {
      if (over.mask[x] == 0) continue;
      k[x] = 0;
      if (rule != Replacing::FirstReplacesInks) first[x] = 0;
      if (rule != Replacing::SecondReplacesAll) second[x] = 0;
    }
    batch.WritePlaneRows();
  }
  batch.Flush();
}
