// Details of the strip separation shared by its grey and colour steps.
#pragma once

#include <windows.h>

#include "job/job_record.h"

struct Strip {
  const BYTE* rows;
  UINT32 firstRow;
  UINT32 rowCount;
  const BYTE* objectMap;
};

// What the special panels and the non-print mask lay over a strip; null where absent.
struct Overlays {
  const BYTE* special[2];  // planes P and Q, LineWidth bytes a row
  const BYTE* mask;        // kMaskWidth bytes a row

  BYTE Special(int k, size_t rowStart, UINT32 x) const {
    return special[k] ? special[k][rowStart + x] : BYTE{0};
  }
  bool Masked(UINT32 x, UINT32 p) const;
};

// Which special panel replaces the others where it prints: the I panel of YMCKI replaces
// colour and K, that of YMCKSI colour, K and the S panel.
enum class Replacing { None, FirstReplacesInks, SecondReplacesAll };

Replacing ReplacingRule(const CRibbon& job);

// Fills the six rows of LineBuffer with 0.
BYTE* ClearLineBuffer(CRibbon& job);

enum class PlaneRows { All, KAndSpecial };

// Appends LineBuffer's rows to the panel files of the plane set; write failures show as short
// planes at page output. Returns RowsWritten, raised by 1.
DWORD WritePlaneRows(CRibbon& job, PlaneRows which, int planeSet);

// The grey and colour steps; both may throw std::bad_alloc before writing a row.
void SeparateGreyStrip(CRibbon& job, const SideSettings& side, int planeSet, const Strip& strip,
                       const Overlays& overlays);
void SeparateColourStrip(CRibbon& job, const SideSettings& side, int planeSet,
                         const Strip& strip, const Overlays& overlays);
