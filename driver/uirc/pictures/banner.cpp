// The document pages' banner: a card printer issuing a card, on a blue gradient with faint
// arcs of light, and two printed cards below it.
#include "pictures.h"

namespace uirc {
namespace {

constexpr double kWidth = 180, kHeight = 500;

Shape Everywhere() {
  return [](double, double) { return true; };
}

Color Background(double, double y) {
  const Color top = Rgb(0x08204C), middle = Rgb(0x1A559F), bottom = Rgb(0x3A8CDB);
  const double t = y / kHeight;
  return t < 0.55 ? Mix(top, middle, t / 0.55) : Mix(middle, bottom, (t - 0.55) / 0.45);
}

// A printed ID card: white, a blue band, a photo and two lines of text.
void Card(Canvas& canvas, double x, double y, double degrees, double alpha) {
  const double cx = x + 30, cy = y + 19;
  auto part = [&](Shape s, const Color& c) {
    canvas.Fill(Rotated(std::move(s), cx, cy, degrees), Color{c.r, c.g, c.b, c.a * alpha});
  };
  part(RoundRect(x + 2, y + 3, x + 62, y + 41, 4), Rgb(0x000000, 0.25));
  part(RoundRect(x, y, x + 60, y + 38, 4), Rgb(0xFFFFFF));
  part(RoundRect(x, y + 5, x + 60, y + 11, 0), Rgb(0x2F7BD0));
  part(RoundRect(x + 5, y + 15, x + 19, y + 33, 1), Rgb(0x9CB8D6));
  part(Circle(x + 12, y + 21, 3.5), Rgb(0x5D7FA6));
  part(Ellipse(x + 12, y + 31, 6, 4), Rgb(0x5D7FA6));
  part(RoundRect(x + 24, y + 18, x + 54, y + 21, 1), Rgb(0x8C97A4));
  part(RoundRect(x + 24, y + 25, x + 46, y + 28, 1), Rgb(0xB3BCC6));
}

void Printer(Canvas& canvas) {
  canvas.Fill(Ellipse(90, 250, 120, 80), Rgb(0xFFFFFF, 0.06));
  canvas.Fill(Ellipse(90, 318, 74, 9), Rgb(0x000000, 0.35));
  // The card hopper on top, with its stack of blank cards.
  canvas.Fill(RoundRect(44, 176, 104, 204, 4), Vertical(Rgb(0x9AA6B5), 176, Rgb(0x6F7C8C), 204));
  for (int i = 0; i < 4; ++i)
    canvas.Fill(RoundRect(48, 180 + i * 5, 100, 182.5 + i * 5, 1), Rgb(0xFFFFFF, 0.9));
  // Body and cover.
  canvas.Fill(RoundRect(26, 214, 154, 312, 10), Vertical(Rgb(0xF3F5F8), 214, Rgb(0xBCC5D0), 312));
  canvas.Fill(RoundRect(32, 196, 148, 228, 12), Vertical(Rgb(0xFFFFFF), 196, Rgb(0xD8DEE5), 228));
  canvas.Fill(RoundRect(26, 226, 154, 230, 1), Rgb(0xA3AEBB));
  // The front: the display, the status light, a button and the output slot.
  canvas.Fill(RoundRect(106, 240, 142, 258, 3), Vertical(Rgb(0x2B3A4B), 240, Rgb(0x16202B), 258));
  canvas.Fill(RoundRect(110, 245, 128, 248, 1), Rgb(0x6FD3FF, 0.8));
  canvas.Fill(Circle(113, 272, 3.5), Rgb(0x3DDC6A));
  canvas.Fill(Circle(128, 272, 4.5), Rgb(0x98A4B2));
  canvas.Fill(Circle(128, 272, 3), Rgb(0xC4CCD6));
  canvas.Fill(RoundRect(36, 282, 104, 289, 2), Rgb(0x34404D));
  // The card leaving the slot.
  Card(canvas, 40, 286, 0, 1.0);
}

}  // namespace

Canvas PageBanner() {
  Canvas canvas(static_cast<int>(kWidth), static_cast<int>(kHeight), kWidth, kHeight);
  canvas.Fill(Everywhere(), Background);
  canvas.Fill(Minus(Circle(-80, 60, 260), Circle(-80, 60, 252)), Rgb(0xFFFFFF, 0.10));
  canvas.Fill(Minus(Circle(-80, 60, 300), Circle(-80, 60, 296)), Rgb(0xFFFFFF, 0.07));
  canvas.Fill(Minus(Circle(260, 560, 220), Circle(260, 560, 212)), Rgb(0xFFFFFF, 0.10));
  canvas.Fill(Circle(150, 70, 30), Rgb(0xFFFFFF, 0.04));
  canvas.Fill(Circle(30, 130, 16), Rgb(0xFFFFFF, 0.05));
  Printer(canvas);
  Card(canvas, 24, 396, -12, 0.95);
  Card(canvas, 92, 420, 9, 0.95);
  return canvas;
}

}  // namespace uirc
