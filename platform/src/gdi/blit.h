// Raster operations and the blit every copying call goes through. Internal to winplat.
#pragma once

#include "gdi/dc.h"

namespace winplat::gdi {

inline bool RopUsesSource(DWORD rop) { return ((((rop >> 16) >> 2) ^ (rop >> 16)) & 0x33) != 0; }
inline bool RopUsesPattern(DWORD rop) { return ((((rop >> 16) >> 4) ^ (rop >> 16)) & 0x0F) != 0; }

inline uint32_t ApplyRop(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  const uint32_t code = (rop >> 16) & 0xFF;
  switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (((code >> i) & 1) == 0) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

// Source pixels already in the destination's colours, srcW x srcH, top row first.
struct SourcePixels {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> alpha;  // optional: 0 leaves the destination, 255 replaces
};

// Draws the source into the logical rectangle (x, y, w, h) of the canvas with the raster
// operation; negative w or h mirror. Nearest-pixel stretching.
void Blit(Canvas& dest, const DcState& state, int x, int y, int w, int h,
          const SourcePixels* source, DWORD rop);

}  // namespace winplat::gdi
