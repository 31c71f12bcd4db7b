// card_dialog_pictures: draws the version dialog's banner (130 x 220) into a folder at build
// time: a blank card leaving a card printer on a blue gradient.
// Usage: card_dialog_pictures <output folder>
#include "canvas.h"
#include "picture_files.h"

namespace {

using namespace pictures;

constexpr double kWidth = 130, kHeight = 220;

Canvas VersionBanner() {
  Canvas canvas(130, 220, kWidth, kHeight);
  canvas.Fill([](double, double) { return true; },
              Vertical(Rgb(0x0B2A5E), 0, Rgb(0x3A8CDB), kHeight));
  canvas.Fill(Ellipse(65, 110, 90, 60), Rgb(0xFFFFFF, 0.07));
  // The printer: body, output slot and a status light.
  canvas.Fill(Ellipse(65, 158, 52, 7), Rgb(0x000000, 0.35));
  canvas.Fill(RoundRect(22, 96, 108, 156, 6), Vertical(Rgb(0xE9EEF4), 96, Rgb(0xA9B4C2), 156));
  canvas.Fill(RoundRect(30, 104, 100, 112, 2), Rgb(0x37414D));
  canvas.Fill(Circle(96, 146, 3), Rgb(0x4CD964));
  // The card coming out of the slot: white, a blue band, a photo and two lines.
  canvas.Fill(RoundRect(36, 50, 94, 108, 4), Rgb(0x000000, 0.2));
  canvas.Fill(RoundRect(34, 46, 92, 106, 4), Rgb(0xFFFFFF));
  canvas.Fill(RoundRect(34, 52, 92, 60, 0), Rgb(0x2F7BD0));
  canvas.Fill(RoundRect(40, 66, 56, 86, 1), Rgb(0x9CB8D6));
  canvas.Fill(Circle(48, 73, 4), Rgb(0x5D7FA6));
  canvas.Fill(RoundRect(61, 70, 86, 73, 1), Rgb(0x8C97A4));
  canvas.Fill(RoundRect(61, 78, 80, 81, 1), Rgb(0xB3BCC6));
  return canvas;
}

}  // namespace

int main(int argc, char** argv) {
  return WritePictures(argc, argv, "card_dialog_pictures",
                       {{"version_banner.bmp", [] { return BmpFile24(VersionBanner()); }}});
}
