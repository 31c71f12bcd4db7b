// Details of the strip separation shared by its grey and colour steps.
#pragma once

#include <windows.h>

#include <vector>

#include "job/job_record.h"
#include "ribbon_table.h"

struct Strip {
  const BYTE* rows;
  UINT32 firstRow;
  UINT32 rowCount;
  const BYTE* objectMap;
};

// What the special panels and the non-print mask lay over one page row; null where absent.
struct RowOverlays {
  const BYTE* special[2];  // planes P and Q
  const BYTE* mask;        // the mask's row, maskCols dots
  UINT32 maskCols;
};

// The special planes and the mask of a strip.
struct Overlays {
  const BYTE* special[2];  // planes P and Q, LineWidth bytes a row
  const BYTE* mask;        // kMaskWidth bytes a row

  RowOverlays Row(const CRibbon& job, UINT32 p) const;
};

// The ribbon's rule of which special plane replaces the others where it prints.
using ribbon::Replacing;
Replacing ReplacingRule(const CRibbon& job);

enum class PlaneRows { All, KAndSpecial };

// Plane rows on their way to the panel files of a plane set: each row is built in the batch
// and the batch goes out with one file write per plane. Write failures are not detected here;
// they show as short planes at page output. RowsWritten counts every row handed on.
class PlaneRowBatch {
 public:
  // Throws std::bad_alloc when the batch's memory cannot be had.
  PlaneRowBatch(CRibbon& job, PlaneRows which, int planeSet);

  // Row `plane` of the row being built, PlaneRowBytes bytes of 0.
  BYTE* Row(int plane) { return rows_ + plane * stride_ + used_ * rowBytes_; }
  // The row is done; returns RowsWritten, raised by 1.
  DWORD WritePlaneRows();
  // Writes what the batch holds.
  void Flush();

 private:
  static constexpr UINT32 kRows = 64;

  CRibbon& job_;
  int firstPlane_;
  int planeSet_;
  size_t rowBytes_;
  size_t stride_;  // bytes between two planes' rows of the batch
  BYTE* rows_;
  UINT32 used_ = 0;
};

// The grey and colour steps; both may throw std::bad_alloc before writing a row.
void SeparateGreyStrip(CRibbon& job, const SideSettings& side, int planeSet, const Strip& strip,
                       const Overlays& overlays);
void SeparateColourStrip(CRibbon& job, const SideSettings& side, int planeSet, const Strip& strip,
                         const Overlays& overlays);
