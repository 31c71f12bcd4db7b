#include <algorithm>
#include <new>

#include "layer_panels/path_field.h"
#include "layer_panels/layer_panels.h"

namespace {

enum NonPrintMaskType : SHORT {
  kMaskStripe = 0,
  kMaskChip = 1,
  kMaskChipTurned = 2,
  kMaskUserBitmap = 3,
};

// Marked dots of the fixed types, edges included. Card offsets: stripe 4.0 mm from the left,
// 12.6 mm wide, full height; chip 23.5 mm from the left and 8.5 mm from the top, 12.0 x 13.0 mm;
// the turned chip at the same place from the card's other corner.
struct MaskRect {
  UINT32 left, top, right, bottom;
};
constexpr MaskRect kStripe = {.left = 118, .top = 0, .right = 415, .bottom = 2111};
constexpr MaskRect kChip = {.left = 579, .top = 246, .right = 861, .bottom = 552};
constexpr MaskRect kChipTurned = {.left = 461, .top = 1559, .right = 743, .bottom = 1865};

void Mark(std::vector<BYTE>& mask, const MaskRect& rect) {
  for (UINT32 y = rect.top; y <= rect.bottom; ++y) {
    BYTE* row = mask.data() + size_t{y} * kMaskWidth;
    std::fill(row + rect.left, row + rect.right + 1, BYTE{255});
  }
}

bool ZeroMask(std::vector<BYTE>& mask) {
  try {
    mask.assign(kMaskBytes, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool BuildNonPrintMask(CRibbon& job, const SideSettings& side, std::vector<BYTE>& mask) {
  if (side.NonPrintMaskOn == 0) return false;
  switch (side.NonPrintMaskType) {
    case kMaskStripe:
    case kMaskChip:
    case kMaskChipTurned: {
      if (!ZeroMask(mask)) return false;
      const MaskRect& rect = side.NonPrintMaskType == kMaskStripe ? kStripe
                             : side.NonPrintMaskType == kMaskChip ? kChip
                                                                  : kChipTurned;
      Mark(mask, rect);
      return true;
    }
    case kMaskUserBitmap: {
      const PathField path(side.NonPrintMaskPath);
      if (path.Empty() || !ZeroMask(mask)) return false;
      // A portrait page is drawn turned unless the page itself is turned.
      const bool turned = job.Page.Mirror != 0;
      const int mirror = job.Page.Orientation == 1 ? !turned : turned;
      job.Separation.reader.ReadFile(path.Get(), mask.data(), kMaskWidth, kMaskHeight, mirror);
      return true;
    }
    default:
      return false;
  }
}
