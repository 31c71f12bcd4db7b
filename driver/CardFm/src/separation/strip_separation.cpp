/*
 * Takes one strip of a page from its checks to the panel files. OutputStrip tests the job state
 * and the strip's geometry, builds the non-print mask and then the special planes in the job's
 * reusable buffers, and hands all of it to the grey or the colour step. The grey step fills its
 * rows through PlaneRowBatch, which gathers them and appends them to the files of one plane set.
 * Overlays only points into job.Separation, so its pointers last no longer than those buffers stay
 * unchanged.
 */
#include "separation/strip_separation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "format_library.h"
#include "job/job_map.h"
#include "ribbon_table.h"
#include "separation/strip_internal.h"
#include "layer_panels/layer_panels.h"

namespace {

// The odd page of a card whose two pages go out together waits in plane set 1.
int PlaneSetOf(const CRibbon& job) {
  // With Duplex 2 and UseBack 2, page 3 goes to plane set 1 and page 4 to set 0.
  return job.Doc.Duplex >= 2 && (job.Doc.UseBack == 2 || job.Doc.UseBack == 3) &&
                 (job.PageCount & 1) != 0
             ? 1
             : 0;
}

bool IsGreyStrip(const SideSettings& side) {
  return side.Monochrome == 1 && side.BlackSettingsOn == 1;
}

// A strip that the page's planes and the job's buffers can hold.
bool FitsPage(const CRibbon& job, const SideSettings& side, const BYTE* rows, UINT32 firstRow,
              UINT32 rowCount, const BYTE* objectMap) {
  if (rowCount != 0 && (rows == nullptr || objectMap == nullptr)) return false;
  // Batch rows are PlaneRowBytes long while special planes step by LineWidth; the steps copy one
  // onto the other, so the two must agree.
  if (job.PlaneRowBytes != job.LineWidth) return false;
  // The sum is taken in 64 bits, since a firstRow near the UINT32 limit would wrap and pass.
  if (UINT64{firstRow} + rowCount > job.LineCount) return false;
  // Rows already written count too: with LineCount 1000 and RowsWritten 990, a strip of 20 rows is
  // refused even if its firstRow is 0.
  if (UINT64{job.RowsWritten} + rowCount > job.LineCount) return false;
  const UINT32 cols = std::min(job.ImageWidth, job.LineWidth);
  return IsGreyStrip(side) || job.SourceStride >= cols;
}

// Builds the special planes the ribbon carries; false when one cannot be built.
bool BuildSpecialPlanes(CRibbon& job, const SideSettings& side, Overlays& overlays) {
  if (side.SpecialPanelsOn == 0) return true;
  const ribbon::SpecialLayers& layers = ribbon::RowOf(job.Doc.Ribbon).special;
  const int layerOf[2] = {layers.first, layers.second};
  for (int k = 0; k < 2; ++k) {
    if (layerOf[k] == ribbon::kNoLayer) continue;
    std::vector<BYTE>& plane = job.Separation.special[k];
    // The mask is an input here, so it must be built first. An absent plane leaves its pointer
    // null and the loop goes on to the second one.
    switch (BuildSpecialPanelPlane(job, layerOf[k], side, overlays.mask, plane)) {
      case SpecialPlane::Absent:
        break;
      case SpecialPlane::Built:
        overlays.special[k] = plane.data();
        break;
      case SpecialPlane::Failed:
        return false;
    }
  }
  return true;
}

}  // namespace

// p is a page row, not a row of the strip. From kMaskHeight on, the mask stays null and maskCols
// 0, so a loop over maskCols does nothing.
RowOverlays Overlays::Row(const CRibbon& job, UINT32 p) const {
  const size_t pageRow = size_t{p} * job.LineWidth;
  RowOverlays row{.special = {special[0] ? special[0] + pageRow : nullptr,
                              special[1] ? special[1] + pageRow : nullptr},
                  .mask = nullptr,
                  .maskCols = 0};
  // The mask is indexed by its own row length: its dots land on the card's dots on a page of
  // any width.
  if (mask != nullptr && p < kMaskHeight) {
    row.mask = mask + size_t{p} * kMaskWidth;
    row.maskCols = kMaskWidth;
  }
  return row;
}

Replacing ReplacingRule(const CRibbon& job) {
  return ribbon::RowOf(job.Doc.Ribbon).replacing;
}

PlaneRowBatch::PlaneRowBatch(CRibbon& job, PlaneRows which, int planeSet)
    : job_(job),
      firstPlane_(which == PlaneRows::All ? 0 : 3),
      planeSet_(planeSet),
      rowBytes_(job.PlaneRowBytes),
      stride_(kRows * rowBytes_) {
  std::vector<BYTE>& rows = job.Separation.rows;
  // All planes get room even when the first three go unused, so Row can index by plane number
  // directly. The memory is the job's, so a second batch on the same job would overwrite this one.
  rows.assign(kPanelPlaneCount * stride_, 0);
  rows_ = rows.data();
}

DWORD PlaneRowBatch::WritePlaneRows() {
  // A strip of 150 rows is flushed here after rows 64 and 128; the last 22 wait for the step's own
  // Flush call.
  if (++used_ == kRows) Flush();
  return ++job_.RowsWritten;
}

void PlaneRowBatch::Flush() {
  if (used_ == 0) return;
  for (int plane = firstPlane_; plane < kPanelPlaneCount; ++plane) {
    BYTE* rows = rows_ + plane * stride_;
    DWORD written = 0;
    // Files lie set after set: with six planes, K (plane 3) of set 1 is file 9.
    WriteFile(job_.PanelFiles[kPanelPlaneCount * planeSet_ + plane], rows,
              static_cast<DWORD>(used_ * rowBytes_), &written, nullptr);
    // Row promises zeroed bytes. Only the used rows need clearing, as the others are still 0 from
    // the constructor.
    std::memset(rows, 0, used_ * rowBytes_);
  }
  used_ = 0;
}

const SideSettings& SideInForce(const CRibbon& job) {
  return job.Doc.Duplex < 2 || (job.PageCount & 1) != 0 ? job.FrontSide : job.BackSide;
}

int OutputStrip(CRibbon& job, const BYTE* rows, UINT32 firstRow, UINT32 rowCount,
                const BYTE* objectMap) {
  if (job.JobState != JobStatePageStarted && job.JobState != JobStateStrips) {
    job.LastError = JobErrorOutOfOrder;
    return 0;
  }
  if (job.LineBuffer == nullptr) {
    job.LastError = JobErrorNoLineBuffer;
    return 0;
  }
  const SideSettings& side = SideInForce(job);
  if (!FitsPage(job, side, rows, firstRow, rowCount, objectMap)) {
    job.LastError = JobErrorBadRecord;
    return 0;
  }
  // Set only after the checks, so a refused strip leaves the state as it was.
  job.JobState = JobStateStrips;

  const int planeSet = PlaneSetOf(job);
  Overlays overlays{.special = {nullptr, nullptr}, .mask = nullptr};
  if (BuildNonPrintMask(job, side, job.Separation.mask)) overlays.mask = job.Separation.mask.data();
  // No row has been handed to a batch yet, so RowsWritten is unchanged on this return.
  if (!BuildSpecialPlanes(job, side, overlays)) return 0;

  const Strip strip{
      .rows = rows, .firstRow = firstRow, .rowCount = rowCount, .objectMap = objectMap};
  try {
    if (IsGreyStrip(side))
      SeparateGreyStrip(job, side, planeSet, strip, overlays);
    else
      SeparateColourStrip(job, side, planeSet, strip, overlays);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int ZOutputStrip(const BYTE* rows, UINT32 firstRow, UINT32 rowCount, const BYTE* objectMap,
                 void* /*reserved*/) {
  CRibbon* job = ProcessJobMap().Find(GetCurrentThreadId());
  return job ? OutputStrip(*job, rows, firstRow, rowCount, objectMap) : 0;
}
