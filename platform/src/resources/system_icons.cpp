// The system icons (IDI_*), drawn here: a red disc with a white cross for errors, a yellow
// triangle with a black exclamation mark for warnings, blue discs with a white 'i' or '?',
// and a small window for the application icon. Edges are smoothed by 4 x 4 sampling.
#include "pictures.h"

#include <cmath>
#include <functional>

namespace winplat::resources {
namespace {

// 5 x 7 glyphs, one row per byte, bit 4 the leftmost column.
const BYTE kExclamation[7] = {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04};
const BYTE kInformation[7] = {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E};
const BYTE kQuestion[7] = {0x0E, 0x11, 0x01, 0x06, 0x04, 0x00, 0x04};

// Paints colour where `inside` holds, `inside` given in units of the icon's size (0 to 1).
void Fill(IconPixels& out, uint32_t rgb, const std::function<bool(double, double)>& inside) {
  const int size = out.width;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += inside((x + (sx + 0.5) / 4) / size, (y + (sy + 0.5) / 4) / size);
      if (!hits) continue;
      uint32_t& pixel = out.argb[static_cast<size_t>(y) * size + x];
      const uint32_t alpha = static_cast<uint32_t>(hits * 255 / 16);
      const uint32_t below = pixel >> 24;
      // "Over": the new colour with its coverage above what is there.
      const uint32_t a = alpha + below * (255 - alpha) / 255;
      if (!a) continue;
      auto mix = [&](int shift) {
        const uint32_t top = (rgb >> shift) & 0xFF, under = (pixel >> shift) & 0xFF;
        return ((top * alpha + under * below * (255 - alpha) / 255) / a) & 0xFF;
      };
      pixel = (a << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
    }
  }
}

void Glyph(IconPixels& out, const BYTE (&rows)[7], uint32_t rgb) {
  // The glyph's cells fill the middle half of the icon's height.
  const double cell = 0.5 / 7, left = 0.5 - 2.5 * cell, top = 0.25;
  Fill(out, rgb, [&](double x, double y) {
    const int column = static_cast<int>(std::floor((x - left) / cell));
    const int row = static_cast<int>(std::floor((y - top) / cell));
    return column >= 0 && column < 5 && row >= 0 && row < 7 && ((rows[row] >> (4 - column)) & 1);
  });
}

bool Disc(double x, double y) { return (x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) <= 0.45 * 0.45; }

}  // namespace

bool DrawSystemIcon(WORD id, int size, IconPixels& out) {
  if (id < 32512 || id > 32518 || size <= 0) return false;
  out.width = out.height = size;
  out.argb.assign(static_cast<size_t>(size) * size, 0);
  out.hasAlpha = true;
  switch (id) {
    case 32513:  // IDI_HAND
      Fill(out, 0xD42020, Disc);
      Fill(out, 0xFFFFFF, [](double x, double y) {
        const double u = x - 0.5, v = y - 0.5;
        return std::fabs(u) < 0.22 && std::fabs(v) < 0.22 && (std::fabs(u - v) < 0.07 || std::fabs(u + v) < 0.07);
      });
      break;
    case 32514:  // IDI_QUESTION
      Fill(out, 0x2060C8, Disc);
      Glyph(out, kQuestion, 0xFFFFFF);
      break;
    case 32515:  // IDI_EXCLAMATION
      Fill(out, 0xF0C020, [](double x, double y) {
        return y >= 0.08 && y <= 0.92 && std::fabs(x - 0.5) <= (y - 0.08) * 0.55 + 0.02;
      });
      Glyph(out, kExclamation, 0x000000);
      break;
    case 32516:  // IDI_ASTERISK
      Fill(out, 0x2060C8, Disc);
      Glyph(out, kInformation, 0xFFFFFF);
      break;
    case 32518:  // IDI_SHIELD
      Fill(out, 0x2060C8, [](double x, double y) {
        return y >= 0.08 && y <= 0.92 && std::fabs(x - 0.5) <= (y < 0.55 ? 0.38 : 0.38 * (0.92 - y) / 0.37);
      });
      Fill(out, 0xF0C020, [](double x, double y) { return (x < 0.5) == (y < 0.5) && y >= 0.12 && y <= 0.88 &&
                                                          std::fabs(x - 0.5) <= (y < 0.55 ? 0.34 : 0.34 * (0.88 - y) / 0.33); });
      break;
    default:  // IDI_APPLICATION, IDI_WINLOGO: a window
      Fill(out, 0x404040, [](double x, double y) { return x >= 0.06 && x <= 0.94 && y >= 0.12 && y <= 0.88; });
      Fill(out, 0x2060C8, [](double x, double y) { return x >= 0.1 && x <= 0.9 && y >= 0.16 && y <= 0.3; });
      Fill(out, 0xFFFFFF, [](double x, double y) { return x >= 0.1 && x <= 0.9 && y >= 0.3 && y <= 0.84; });
      break;
  }
  out.transparent.assign(out.argb.size(), false);
  for (size_t i = 0; i < out.argb.size(); ++i) out.transparent[i] = (out.argb[i] >> 24) == 0;
  return true;
}

}  // namespace winplat::resources
