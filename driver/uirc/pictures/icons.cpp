// The Utility page's icon buttons: the firmware update (a chip with a green download badge),
// and the two hidden ones (a gear for the printer's settings, an "i" for its information).
// A pressed icon is darker and sits a little lower and to the right; the unavailable one is
// grey and faded.
#include "pictures.h"

#include <cmath>
#include <numbers>

namespace uirc {
namespace {

const Color kPaper = Rgb(0xF0F0F0);

void SetLook(Canvas& canvas, IconLook look) {
  if (look == IconLook::Pressed) {
    canvas.SetOffset(5, 5);
    canvas.SetFilter([](const Color& c) { return Color{c.r * 0.8, c.g * 0.8, c.b * 0.8, c.a}; });
  } else if (look == IconLook::Unavailable) {
    canvas.SetFilter([](const Color& c) { return Greyed(c, kPaper, 0.45); });
  }
}

void Shadow(Canvas& canvas) {
  canvas.Fill(Ellipse(128, 236, 96, 12), Rgb(0x000000, 0.16));
}

void DrawFirmware(Canvas& canvas) {
  Shadow(canvas);
  const Color pin = Rgb(0xC9D1DA);
  for (int i = 0; i < 4; ++i) {
    const double at = 66 + i * 28;
    canvas.Fill(RoundRect(at, 32, at + 14, 60, 3), pin);
    canvas.Fill(RoundRect(at, 172, at + 14, 200, 3), pin);
    canvas.Fill(RoundRect(32, at, 60, at + 14, 3), pin);
    canvas.Fill(RoundRect(172, at, 200, at + 14, 3), pin);
  }
  canvas.Fill(RoundRect(50, 50, 182, 182, 16), Vertical(Rgb(0x44546A), 50, Rgb(0x222B36), 182));
  canvas.Fill(RoundRect(78, 78, 154, 154, 8), Vertical(Rgb(0x62748A), 78, Rgb(0x455468), 154));
  canvas.Fill(Circle(66, 66, 6), Rgb(0x8795A6));
  // The download badge.
  canvas.Fill(Circle(184, 184, 60), Rgb(0xFFFFFF));
  canvas.Fill(Circle(184, 184, 53), Vertical(Rgb(0x4CCB6B), 131, Rgb(0x1E8C3C), 237));
  const Color arrow = Rgb(0xFFFFFF);
  canvas.Fill(RoundRect(173, 146, 195, 188, 3), arrow);
  canvas.Fill(Polygon({{152, 180}, {216, 180}, {184, 214}}), arrow);
  canvas.Fill(RoundRect(156, 218, 212, 226, 3), arrow);
}

void DrawSetting(Canvas& canvas) {
  Shadow(canvas);
  const double cx = 128, cy = 120;
  Shape gear = [=](double x, double y) {
    const double dx = x - cx, dy = y - cy;
    const double r = std::hypot(dx, dy);
    if (r <= 78) return true;
    if (r > 102) return false;
    double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi + 360.0;
    angle = std::fmod(angle + 22.5 / 2, 45.0);
    // Teeth narrowing towards their tips.
    const double half = 12.0 - (r - 78) * 0.15;
    return std::abs(angle - 11.25) <= half;
  };
  canvas.Fill(Minus(gear, Circle(cx, cy, 32)), Vertical(Rgb(0x8A9BB0), 18, Rgb(0x4A596C), 222));
  canvas.Fill(Minus(Circle(cx, cy, 44), Circle(cx, cy, 32)), Rgb(0x3A4756));
}

void DrawInformation(Canvas& canvas) {
  Shadow(canvas);
  canvas.Fill(Circle(128, 122, 104), Rgb(0xFFFFFF));
  canvas.Fill(Circle(128, 122, 96), Vertical(Rgb(0x5AA8F0), 26, Rgb(0x1A5AAE), 218));
  canvas.Fill(Circle(128, 76, 15), Rgb(0xFFFFFF));
  canvas.Fill(RoundRect(113, 102, 143, 180, 6), Rgb(0xFFFFFF));
  canvas.Fill(RoundRect(102, 102, 143, 114, 4), Rgb(0xFFFFFF));
  canvas.Fill(RoundRect(102, 170, 154, 182, 4), Rgb(0xFFFFFF));
}

std::vector<Canvas> Sizes(void (*draw)(Canvas&), IconLook look) {
  std::vector<Canvas> images;
  for (int size : {16, 32, 48, 256}) {
    Canvas canvas(size, size, 256, 256);
    SetLook(canvas, look);
    draw(canvas);
    images.push_back(std::move(canvas));
  }
  return images;
}

}  // namespace

std::vector<Canvas> FirmwareUpdateIcon(IconLook look) {
  return Sizes(DrawFirmware, look);
}
std::vector<Canvas> PrinterSettingIcon(IconLook look) {
  return Sizes(DrawSetting, look);
}
std::vector<Canvas> PrinterInformationIcon(IconLook look) {
  return Sizes(DrawInformation, look);
}

}  // namespace uirc
