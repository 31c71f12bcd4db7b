// Memory of the strip separation, kept in the job record and reused by every strip and page:
// a fresh page-sized buffer per page costs more than the page's own work.
#pragma once

#include <windows.h>

#include <vector>

#include "layer_panels/bmp_reader.h"

struct SeparationBuffers {
  std::vector<BYTE> special[2];  // special planes P and Q, LineWidth x LineCount
  std::vector<BYTE> dots;        // a companion image halftoned
  std::vector<BYTE> mask;        // the non-print mask
  std::vector<BYTE> rows;        // plane rows on their way to the panel files
  std::vector<BYTE> hits;        // one row: where overlays clear the inks
  std::vector<BYTE> greyRows;    // a grey strip's rows, which error diffusion changes
  std::vector<BYTE> greyDots;    // and the dots they give
  BmpReader reader;              // keeps the last bitmap file read
};
