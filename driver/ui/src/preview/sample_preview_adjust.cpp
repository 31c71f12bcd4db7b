// The palette adjustment of the sample preview: the colour library's ColorAdjustmentN when it
// is there, else the built-in brightness, contrast table and saturation.
#include <algorithm>

#include "sample_preview.h"
#include "ui_module.h"

namespace {

BYTE ClampByte(int value) {
  return static_cast<BYTE>(std::clamp(value, 0, 255));
}
LONG ClampPercent(LONG value) {
  return std::clamp<LONG>(value, -100, 100);
}

struct Hsv {
  int h, s, v;
};

// RGB to (H, S, V), V raised by `amount`.
Hsv ToHsv(int r, int g, int b, int amount) {
  // The strict minimum picks the third of the colour wheel. The hue is 120 degrees times one
  // excess over the sum of both, plus the base: (200, 100, 50) has excesses 150 and 50, so 120 *
  // 50 / 200 = 30 degrees.
  const int high = std::max({r, g, b});
  const int low = std::min({r, g, b});
  // Greys leave before `amount` is applied, so the saturation setting never changes them.
  if (high == low) return {0, 0, high};
  int base = 0;
  int numerator = 0;
  int denominator = 0;
  if (b == low) {
    base = 0;
    numerator = g - low;
    denominator = r + g - 2 * low;
  } else if (r == low) {
    base = 120;
    numerator = b - low;
    denominator = g + b - 2 * low;
  } else {
    base = 240;
    numerator = r - low;
    denominator = b + r - 2 * low;
  }
  if (denominator == 0) denominator = 1;
  Hsv hsv;
  // 30720 is 120 * 256, and dividing by 360 turns degrees into 256ths of a circle; 180 rounds. 30
  // degrees gives (7680 + 180) / 360 = 21.
  hsv.h = (numerator * 30720 / denominator + 180 + base * 256) / 360;
  hsv.v = std::clamp(high + amount, 0, 255);
  // The saturation comes from the raised V and the old minimum, so more V also means more colour.
  // With V 200 raised to 220 and minimum 50 it is 43460 / 220 = 197. A V lowered to the minimum or
  // below gives 0, a grey.
  hsv.s = hsv.v != 0 && hsv.v > low ? (hsv.v / 2 + (hsv.v - low) * 255) / hsv.v : 0;
  if (hsv.s == 0 && hsv.v == 255) hsv.h = 255;
  return hsv;
}

RGBQUAD FromHsv(const Hsv& hsv) {
  const int v = hsv.v;
  if (hsv.s == 0) return RGBQUAD{ClampByte(v), ClampByte(v), ClampByte(v), 0};
  // Back to degrees, 0 to 360: 21 gives 30. Each branch below covers 60 degrees, which keeps its
  // divisor between 60 and 120.
  const int e = (hsv.h * 360 + 128) >> 8;
  // `f` is the smallest channel and `v` the largest; the middle one lies between them, so the
  // casts at the end lose nothing. (200, 100, 50) raised by 20 comes back as (220, 107, 50).
  const int f = ((255 - hsv.s) * v + 127) / 255;
  const int d = v - f;
  int r = 0;
  int g = 0;
  int b = 0;
  if (e <= 60) {
    r = v;
    g = f + (d * e + (120 - e) / 2) / (120 - e);
    b = f;
  } else if (e <= 120) {
    r = f + (d * (120 - e) + e / 2) / e;
    g = v;
    b = f;
  } else if (e <= 180) {
    r = f;
    g = v;
    b = f + (d * (e - 120) + (240 - e) / 2) / (240 - e);
  } else if (e <= 240) {
    r = f;
    g = f + (d * (240 - e) + (e - 120) / 2) / (e - 120);
    b = v;
  } else if (e <= 300) {
    r = f + (d * (e - 240) + (360 - e) / 2) / (360 - e);
    g = f;
    b = v;
  } else {
    r = v;
    g = f;
    b = f + (d * (360 - e) + (e - 240) / 2) / (e - 240);
  }
  return RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
}

void BuiltInAdjust(RGBQUAD* entries, LONG count, int brightness, int contrast, int saturation) {
  // Contrast -100..100 becomes 0..100, where 50 gives a table that changes nothing.
  const std::array<BYTE, 256> table = BuildContrastTable(contrast / 2 + 50);
  const int amount = 2 * (saturation / 2);
  for (LONG i = 0; i < count; ++i) {
    RGBQUAD& entry = entries[i];
    BYTE* channels[3] = {&entry.rgbRed, &entry.rgbGreen, &entry.rgbBlue};
    for (BYTE* c : channels) *c = table[ClampByte(*c + brightness / 2)];
    // The hue is kept in 256 steps: a round trip without a change would still move colours.
    if (amount == 0) continue;
    const Hsv hsv = ToHsv(entry.rgbRed, entry.rgbGreen, entry.rgbBlue, amount);
    // FromHsv returns a zero reserved byte, so the entry's own is put back.
    const BYTE reserved = entry.rgbReserved;
    entry = FromHsv(hsv);
    entry.rgbReserved = reserved;
  }
}

}  // namespace

std::array<BYTE, 256> BuildContrastTable(int a) {
  std::array<BYTE, 256> table{};
  a = std::clamp(a, 0, 100);
  if (a < 50) {
    const int aa = a == 0 ? 1 : a;
    const int s = static_cast<int>((50 - aa) * 255.0 / 50);
    // Low contrast squeezes the range evenly from both ends: a = 25 gives s = 127 and t = 63, so
    // the output runs from 63 to 192.
    const int t = s * 255 / (2 * s + 255);
    for (int i = 0; i < 256; ++i)
      table[i] = ClampByte(std::min(255, t + (i * (255 - 2 * t)) / 255));
    return table;
  }
  // 99 still leaves a short ramp, b = 124 and c = 7; 100 would give c = 1, a bare jump from 0 to
  // 255.
  if (a == 100) a = 99;
  const int b = static_cast<int>((a - 50) * 255.0 / 100);
  const int c = 255 - 2 * b;
  for (int i = 0; i < 256; ++i) {
    if (i < b) {
      table[i] = 0;
    } else if (i <= 255 - b) {
      table[i] = ClampByte(static_cast<int>(((i - b) * 255 + 0.5) / c));
    } else {
      table[i] = 255;
    }
  }
  return table;
}

void AdjustPalette(RGBQUAD* entries, LONG count, LONG brightness, LONG contrast, LONG saturation) {
  if (!entries || count <= 0) return;
  // The clamping also makes the later casts to signed char lossless.
  brightness = ClampPercent(brightness);
  contrast = ClampPercent(contrast);
  saturation = ClampPercent(saturation);
  if (!ColorAdjustmentNFn) {
    BuiltInAdjust(entries, count, static_cast<int>(brightness), static_cast<int>(contrast),
                  static_cast<int>(saturation));
    return;
  }
  // The library takes its entries in the order R, G, B.
  for (LONG i = 0; i < count; ++i) {
    RGBQUAD& entry = entries[i];
    // Pure white keeps its value on this path; the built-in path has no such exception.
    if (entry.rgbRed == 255 && entry.rgbGreen == 255 && entry.rgbBlue == 255) continue;
    BYTE rgb[3] = {entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
    ColorAdjustmentNFn(rgb, 1, static_cast<signed char>(brightness),
                       static_cast<signed char>(contrast), static_cast<signed char>(saturation));
    entry.rgbRed = rgb[0];
    entry.rgbGreen = rgb[1];
    entry.rgbBlue = rgb[2];
  }
}
