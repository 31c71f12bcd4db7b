#include "auxiliary/lab_converter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGamma = 2.2;
constexpr double kLinearLimit = 0.04045;
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};

constexpr double kToXyz[3][3] = {
    {0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
constexpr double kToRgb[3][3] = {
    {3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};

constexpr double kDelta = 6.0 / 29.0;

double Linear(BYTE channel) {
  double c = channel / 255.0;
  return c <= kLinearLimit ? c / 12.92 : std::pow((c + 0.055) / 1.055, kGamma);
}

BYTE Encoded(double linear) {
  double c = linear <= kLinearLimit / 12.92 ? linear * 12.92
                                            : 1.055 * std::pow(linear, 1.0 / kGamma) - 0.055;
  return static_cast<BYTE>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
}

double LabF(double t) {
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

double LabFInverse(double f) {
  return f > kDelta ? f * f * f : 3 * kDelta * kDelta * (f - 4.0 / 29.0);
}

}  // namespace

LabColor LabConverter::ToLab(const RgbColor& rgb) const {
  const double linear[3] = {Linear(rgb.red), Linear(rgb.green), Linear(rgb.blue)};
  double f[3];
  for (int row = 0; row < 3; ++row) {
    double xyz = 0;
    for (int col = 0; col < 3; ++col) xyz += kToXyz[row][col] * linear[col];
    f[row] = LabF(xyz / kWhite[row]);
  }
  return {.L = 116 * f[1] - 16, .a = 500 * (f[0] - f[1]), .b = 200 * (f[1] - f[2])};
}

RgbColor LabConverter::ToRgb(const LabColor& lab) const {
  const double fy = (lab.L + 16) / 116;
  const double f[3] = {fy + lab.a / 500, fy, fy - lab.b / 200};
  double xyz[3];
  for (int i = 0; i < 3; ++i) xyz[i] = kWhite[i] * LabFInverse(f[i]);
  double linear[3];
  for (int row = 0; row < 3; ++row) {
    linear[row] = 0;
    for (int col = 0; col < 3; ++col) linear[row] += kToRgb[row][col] * xyz[col];
  }
  return {.red = Encoded(linear[0]), .green = Encoded(linear[1]), .blue = Encoded(linear[2])};
}

BYTE LabConverter::GreyLevel(const RgbColor& rgb) const {
  if (rgb.red == 0 && rgb.green == 0 && rgb.blue == 0) return 0;
  if (rgb.red == 255 && rgb.green == 255 && rgb.blue == 255) return 255;
  const double level = ToLab(rgb).L / 100 * 255 + 0.55;
  return static_cast<BYTE>(std::clamp(level, 0.0, 255.0));
}
