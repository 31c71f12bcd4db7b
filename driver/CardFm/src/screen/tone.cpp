// Tone curves by fifth-degree polynomials and the brightness/contrast tone table.
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <cmath>

namespace screen {
namespace {

// Coefficients of x^5, x^4, x^3, x^2, x and the constant.
struct Curve {
  double c5, c4, c3, c2, c1, c0;
};

// At full value x is 1 and a curve yields the sum of its coefficients: 40 for kP10, 15 for kP5 and
// 37 for kP8. At 0 all three yield 0.
constexpr Curve kP10 = {10, 9, 8, 7, 6, 0};
constexpr Curve kP5 = {5, 4, 3, 2, 1, 0};
constexpr Curve kP8 = {8, 8, 8, 7, 6, 0};

double Evaluate(const Curve& p, BYTE value) {
  const double x = value / 255.0;
  return p.c5 * PowerInt(nullptr, x, 5) + p.c4 * PowerInt(nullptr, x, 4) +
         p.c3 * PowerInt(nullptr, x, 3) + p.c2 * PowerInt(nullptr, x, 2) + p.c1 * x + p.c0;
}

bool AllEqualTo(BYTE value, BYTE a, BYTE b, BYTE c) {
  return a == value && b == value && c == value;
}

bool BlackOrWhite(BYTE a, BYTE b, BYTE c) {
  return AllEqualTo(0, a, b, c) || AllEqualTo(255, a, b, c);
}

}  // namespace

// The context is not used, which is why Evaluate can pass null.
double PowerInt(ScreeningContext*, double x, INT32 n) {
  return n == 2 ? x * x : std::pow(x, n);
}

// Shifts *p and *r by differences of the curves and leaves *q alone. For 255, 0, 0 the curves give
// 40, 0, 0, so *p stays 255 and *r becomes 40.
int CorrectPixelWithCurves(ScreeningContext*, BYTE* p, BYTE* q, BYTE* r) {
  if (!p || !q || !r) return 0;
  if (BlackOrWhite(*p, *q, *r)) return 1;
  const double c1 = Evaluate(kP10, *p);
  const double c2 = Evaluate(kP5, *q);
  const double c3 = Evaluate(kP10, *r);
  // Both results are computed from the old values before either byte is written.
  const double newP = *p - c2 + c3;
  const double newR = *r - c2 + c1;
  *p = detail::ClampToByte(newP);
  *r = detail::ClampToByte(newR);
  return 1;
}

int CorrectPlanesWithCurves(ScreeningContext*, BYTE* first, BYTE* second, BYTE* third, INT32 width,
                            INT32 height) {
  const size_t size = detail::PlaneSize(width, height);
  if (!first || !second || !third || size == 0) return 0;
  // The three bytes are read before any is replaced, so the planes are corrected in place. For
  // 255, 0, 0 the curves give 40, 0, 0: first becomes 215, second clamps from -40 to 0, third
  // stays 0.
  for (size_t i = 0; i < size; ++i) {
    const BYTE f = first[i], h = second[i], g = third[i];
    if (BlackOrWhite(f, h, g)) continue;
    const double w = Evaluate(kP10, f);
    const double hh = Evaluate(kP8, h);
    const double p = Evaluate(kP10, g);
    first[i] = detail::ClampToByte(f - (w - p));
    second[i] = detail::ClampToByte(h + (hh - w));
    third[i] = detail::ClampToByte(g - (w - p) - (hh - p) + (w - hh));
  }
  return 1;
}

void BuildToneTable(ScreeningContext* context, INT32 brightness, INT32 contrast) {
  if (!context) return;
  const float factor = static_cast<float>(contrast + 100) / 100.0f;
  for (int i = 0; i < 256; ++i) {
    // Contrast scales the distance from 128 and brightness shifts the result; 0.5 rounds, since
    // the clamp truncates. With contrast 50 and brightness 0, entry 200 is 72 x 1.5 + 128.5 =
    // 236.5, stored as 236.
    const double v = (i - 128) * factor + (brightness + 128.0) + 0.5;
    context->toneTable[i] = detail::ClampToByte(v);
  }
}

// BuildToneTable must have filled the context's table first. Pure black and pure white pixels
// bypass it, so brightness does not tint them.
int ApplyToneTable(ScreeningContext* context, BYTE* a, BYTE* b, BYTE* c) {
  if (!context || !a || !b || !c) return 0;
  if (BlackOrWhite(*a, *b, *c)) return 1;
  *a = static_cast<BYTE>(context->toneTable[*a] & 0xFF);
  *b = static_cast<BYTE>(context->toneTable[*b] & 0xFF);
  *c = static_cast<BYTE>(context->toneTable[*c] & 0xFF);
  return 1;
}

}  // namespace screen
