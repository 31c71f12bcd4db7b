#include "halftone/halftoner.h"
#include "separation/strip_internal.h"

// A black-only side: the grey rows are halftoned into dots over a copy of the strip's
// ObjectMap rows (a method that leaves pixels untouched leaves their map bytes), and K is the
// inverse of the dots. Y, M and C get no rows; the printed colour lines are left alone.
void SeparateGreyStrip(CRibbon& job, const SideSettings& side, int planeSet, const Strip& strip,
                       const Overlays& overlays) {
  const size_t width = job.PlaneRowBytes;
  SeparationBuffers& buffers = job.Separation;
  buffers.greyRows.assign(strip.rows, strip.rows + size_t{strip.rowCount} * job.SourceStride);
  buffers.greyDots.assign(strip.objectMap, strip.objectMap + strip.rowCount * width);
  Halftoner().Halftone(side.HalftoneMode, buffers.greyRows.data(), buffers.greyDots.data(),
                       strip.rowCount, job.PlaneRowBytes, job.SourceStride);

  const Replacing rule = ReplacingRule(job);
  DWORD& sideHasData = job.SideHasData[planeSet];
  DWORD* planeUsed = job.PlaneUsed[planeSet];
  for (UINT32 r = 0; r < strip.rowCount; ++r) {
    const UINT32 p = strip.firstRow + r;
    const size_t pageRow = size_t{p} * job.LineWidth;
    const BYTE* dots = buffers.greyDots.data() + r * width;
    BYTE* line = ClearLineBuffer(job);
    BYTE* k = line + 3 * width;
    BYTE* first = line + 4 * width;
    BYTE* second = line + 5 * width;
    for (UINT32 x = 0; x < width; ++x) {
      BYTE ink = static_cast<BYTE>(255 - dots[x]);
      if (ink != 0 && sideHasData == 0) {
        sideHasData = 1;
        planeUsed[3] = 1;
        if (overlays.special[0]) planeUsed[4] = 1;
        if (overlays.special[1]) planeUsed[5] = 1;
      }
      const bool masked = overlays.Masked(x, p);
      const BYTE p0 = overlays.Special(0, pageRow, x);
      const BYTE p1 = overlays.Special(1, pageRow, x);
      if (masked || (rule == Replacing::FirstReplacesInks && p0 != 0) ||
          (rule == Replacing::SecondReplacesAll && p1 != 0))
        ink = 0;
      // A masked dot keeps a special panel only where that panel replaces the others.
      first[x] = masked && rule != Replacing::FirstReplacesInks ? 0 : p0;
      second[x] = masked && rule != Replacing::SecondReplacesAll ? 0 : p1;
      k[x] = ink;
    }
    WritePlaneRows(job, PlaneRows::KAndSpecial, planeSet);
  }
}
