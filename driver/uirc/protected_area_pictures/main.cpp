// protected_area_pictures: draws the protected area dialog's card pictures (244 x 152, a card of
// 85.6 x 54 mm lying landscape) into a folder at build time: 1231 the card with its magnetic
// stripe, 1232 the blank card, 1233 the card with its contact chip, 1234 the chip turned by 180
// degrees. The areas match those the format library leaves without print.
// Usage: protected_area_pictures <output folder>
#include "canvas.h"
#include "picture_files.h"

namespace {

using namespace pictures;

constexpr double kCardWidth = 85.6, kCardHeight = 54.0;  // millimetres
constexpr double kChipWidth = 13.0, kChipHeight = 12.0;
constexpr int kPixelWidth = 244, kPixelHeight = 152;
// The preview's own grey around the card's rounded corners.
constexpr uint32_t kPreviewGrey = 0x828282;

Shape Everywhere() {
  return [](double, double) { return true; };
}

Canvas BlankCard() {
  Canvas canvas(kPixelWidth, kPixelHeight, kCardWidth, kCardHeight);
  canvas.Fill(Everywhere(), Rgb(kPreviewGrey));
  canvas.Fill(RoundRect(0, 0, kCardWidth, kCardHeight, 3.2), Rgb(0x5A5A5A));
  canvas.Fill(RoundRect(0.45, 0.45, kCardWidth - 0.45, kCardHeight - 0.45, 2.8),
              Vertical(Rgb(0xFFFFFF), 0, Rgb(0xE8ECF0), kCardHeight));
  return canvas;
}

// The stripe: 4.0 mm from the card's long edge, 12.6 mm wide, across the whole card.
Canvas StripeCard() {
  Canvas canvas = BlankCard();
  canvas.Fill(RoundRect(0.45, 4.0, kCardWidth - 0.45, 16.6, 0),
              Vertical(Rgb(0x3B2A20), 4.0, Rgb(0x17110D), 16.6));
  canvas.Fill(RoundRect(0.45, 5.2, kCardWidth - 0.45, 5.6, 0), Rgb(0xFFFFFF, 0.12));
  return canvas;
}

// A gold contact module of 13.0 x 12.0 mm at (left, top) with its eight contacts.
void DrawChip(Canvas& canvas, double left, double top) {
  constexpr double w = kChipWidth, h = kChipHeight, gap = 0.6;
  canvas.Fill(RoundRect(left - 0.3, top - 0.3, left + w + 0.3, top + h + 0.3, 2.0), Rgb(0x7A5C18));
  canvas.Fill(RoundRect(left, top, left + w, top + h, 1.8),
              Vertical(Rgb(0xF3D27A), top, Rgb(0xC7962E), top + h));
  // The separating lines: one down the middle, three across each half.
  const Color line = Rgb(0x8A6A20);
  canvas.Fill(RoundRect(left + w / 2 - gap / 2, top, left + w / 2 + gap / 2, top + h, 0), line);
  for (int i = 1; i < 4; ++i) {
    const double y = top + h * i / 4;
    canvas.Fill(RoundRect(left, y - gap / 2, left + w * 0.38, y + gap / 2, 0), line);
    canvas.Fill(RoundRect(left + w * 0.62, y - gap / 2, left + w, y + gap / 2, 0), line);
  }
  canvas.Fill(RoundRect(left + w * 0.38, top + h * 0.3, left + w * 0.62, top + h * 0.7, 0.8), line);
}

// The chip 8.5 mm from the card's short edge and 23.5 mm from its long edge.
Canvas ChipCard() {
  Canvas canvas = BlankCard();
  DrawChip(canvas, 8.5, 23.5);
  return canvas;
}

Canvas ChipTurnedCard() {
  Canvas canvas = BlankCard();
  DrawChip(canvas, kCardWidth - 8.5 - kChipWidth, kCardHeight - 23.5 - kChipHeight);
  return canvas;
}

}  // namespace

int main(int argc, char** argv) {
  return WritePictures(argc, argv, "protected_area_pictures",
                       {{"1231.png", [] { return PngFile(StripeCard()); }},
                        {"1232.png", [] { return PngFile(BlankCard()); }},
                        {"1233.png", [] { return PngFile(ChipCard()); }},
                        {"1234.png", [] { return PngFile(ChipTurnedCard()); }}});
}
