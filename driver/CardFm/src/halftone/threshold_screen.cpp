// Methods 2, 3, 4, 8 and 9: a threshold screen repeated over the plane.
#include <algorithm>

#include "halftone_internal.h"

namespace halftone {

void ApplyThresholdScreen(const ThresholdScreen& screen, const BYTE* source, BYTE* destination,
                          const PlaneArea& area) {
  for (UINT32 y = 0; y < area.lines; ++y) {
    const BYTE* levels = screen.levels + static_cast<size_t>(y % screen.rows) * screen.repeat;
    const BYTE* in = source + y * area.sourceStride;
    BYTE* out = destination + y * area.destinationStride;
    // Runs of `repeat` pixels start at multiples of the period, so they line up with the row.
    for (size_t x0 = 0; x0 < area.width; x0 += screen.repeat) {
      const size_t run = std::min<size_t>(screen.repeat, area.width - x0);
      for (size_t i = 0; i < run; ++i) out[x0 + i] = in[x0 + i] >= levels[i] ? 255 : 0;
    }
  }
}

}  // namespace halftone
