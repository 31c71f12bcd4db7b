// Halftoner: the method number picks the worker; every worker covers the same area.
#include "halftoner.h"

#include <algorithm>

#include "halftone_internal.h"

namespace {

// The width is the narrower row, while each stride stays its own plane's full row. With a source
// of 640 and a destination of 600, 600 pixels are decided per row and the next source row still
// starts 640 bytes on.
halftone::PlaneArea AreaOf(UINT32 lines, UINT32 destinationWidth, UINT32 sourceWidth) {
  return {lines, std::min(destinationWidth, sourceWidth), sourceWidth, destinationWidth};
}

}  // namespace

bool Halftoner::Halftone(INT32 method, BYTE* source, BYTE* destination, UINT32 lines,
                         UINT32 destinationWidth, UINT32 sourceWidth) {
  const halftone::PlaneArea area = AreaOf(lines, destinationWidth, sourceWidth);
  if (area.lines == 0 || area.width == 0) return true;
  switch (method) {
    case 1:
      halftone::DiffuseFloydSteinberg(source, destination, area);
      break;
    case 2:
      halftone::ApplyThresholdScreen(halftone::kFixedThreshold, source, destination, area);
      break;
    case 4:
      halftone::ApplyThresholdScreen(halftone::kBayer, source, destination, area);
      break;
    case 5:
      // The member takes the raw widths and derives the same area from them again.
      ScreenRotatedCell(source, sourceWidth, lines, 45, destination, destinationWidth);
      break;
    case 6:
      halftone::DiffuseStucki(source, destination, area);
      break;
    // Method 7 needs its own case: without it the number would fall to the default and be screened
    // with the clustered tile.
    case 7:
      break;
    case 8:
      halftone::ApplyThresholdScreen(halftone::kLineShifted35, source, destination, area);
      break;
    case 9:
      halftone::ApplyThresholdScreen(halftone::kLineShifted47, source, destination, area);
      break;
    default:  // 3, and every number outside 1..9
      halftone::ApplyThresholdScreen(halftone::kClusteredTile, source, destination, area);
      break;
  }
  return true;
}

// Callable without Halftone, so it repeats the empty-area test before reaching the worker.
int Halftoner::ScreenRotatedCell(const BYTE* source, UINT32 sourceWidth, UINT32 lines, int angle,
                                 BYTE* destination, UINT32 destinationWidth) {
  const halftone::PlaneArea area = AreaOf(lines, destinationWidth, sourceWidth);
  if (area.lines != 0 && area.width != 0)
    halftone::ScreenTurnedCell(source, destination, area, angle);
  return 1;
}
