// halftone_pictures: draws the halftone dialog's source picture (190 x 160, 8-bit grey) and
// halftones it with the format library's Halftoner into the three result pictures (1 bit),
// each by the method the dialog shows it for.
// Usage: halftone_pictures <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas.h"
#include "picture_files.h"
#include "halftone/halftoner.h"

namespace {

using namespace pictures;

constexpr int kWidth = 190;
constexpr int kHeight = 160;

// A lake at dusk below mountains, with a lit ball on the shore: smooth tones from white to
// black for the methods to show their dots on.
Canvas SourcePicture() {
  Canvas canvas(kWidth, kHeight, kWidth, kHeight);
  canvas.Fill([](double, double) { return true; }, Vertical(Rgb(0x5A6A80), 0, Rgb(0xF2E6D0), 82));
  canvas.Fill(Circle(132, 58, 15), [](double x, double y) {
    const double d = std::hypot(x - 132, y - 58) / 15;
    return Mix(Rgb(0xFFFFFF), Rgb(0xF4E2B8), d * d);
  });
  canvas.Fill(
      Polygon({{0, 86}, {0, 52}, {28, 30}, {46, 44}, {70, 20}, {104, 62}, {118, 56}, {150, 86}}),
      Vertical(Rgb(0x6B7380), 20, Rgb(0x2F343C), 86));
  canvas.Fill(Polygon({{84, 86}, {126, 46}, {146, 60}, {166, 38}, {190, 58}, {190, 86}}),
              Vertical(Rgb(0x8A909A), 38, Rgb(0x474C55), 86));
  canvas.Fill(Polygon({{70, 20}, {62, 30}, {70, 27}, {76, 33}, {80, 28}}), Rgb(0xF0F0F0));
  // The lake mirrors the sky, darker towards the shore.
  canvas.Fill(RoundRect(0, 86, 190, 124, 0), Vertical(Rgb(0xC8C0B4), 86, Rgb(0x3E4652), 124));
  canvas.Fill(Ellipse(132, 96, 10, 2), Rgb(0xFFFFFF, 0.8));
  canvas.Fill(Ellipse(128, 104, 6, 1.3), Rgb(0xFFFFFF, 0.6));
  canvas.Fill(RoundRect(0, 122, 190, 160, 0), Vertical(Rgb(0x6E665A), 122, Rgb(0x1C1A18), 160));
  canvas.Fill(Ellipse(50, 152, 24, 4), Rgb(0x000000, 0.45));
  canvas.Fill(Circle(48, 132, 20), [](double x, double y) {
    // Lit from the upper right.
    const double u = (x - 48) / 20, v = (y - 132) / 20;
    const double w = std::sqrt(std::max(0.0, 1 - u * u - v * v));
    const double light = std::max(0.0, 0.55 * u - 0.55 * v + 0.63 * w);
    return Mix(Rgb(0x151515), Rgb(0xFAFAFA), light);
  });
  return canvas;
}

std::vector<uint8_t> GreyPlane(const Canvas& canvas) {
  const std::vector<uint8_t> rgba = canvas.Rgba();
  std::vector<uint8_t> grey(size_t{kWidth} * kHeight);
  for (size_t i = 0; i < grey.size(); ++i) {
    const double l = 0.30 * rgba[4 * i] + 0.59 * rgba[4 * i + 1] + 0.11 * rgba[4 * i + 2];
    grey[i] = static_cast<uint8_t>(std::lround(std::min(255.0, l)));
  }
  return grey;
}

// A bottom-up BMP of `bits` (1 or 8) per pixel with a grey colour table (1 bit: black, white).
std::vector<uint8_t> GreyBmpFile(const std::vector<uint8_t>& plane, int bits) {
  const uint32_t colours = 1u << bits;
  const uint32_t rowBytes = ((kWidth * bits + 31) / 32) * 4;
  const uint32_t imageBytes = rowBytes * kHeight;
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < colours; ++i) palette.push_back(i * 255 / (colours - 1) * 0x010101u);
  std::vector<uint8_t> rows;
  rows.reserve(imageBytes);
  for (int y = kHeight - 1; y >= 0; --y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t v = plane[static_cast<size_t>(y) * kWidth + x];
      if (bits == 8)
        row[x] = v;
      else if (v >= 128)
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return BmpFile(
      {.width = kWidth, .height = kHeight, .bits = bits, .imageSize = imageBytes,
       .colorsUsed = colours},
      palette, rows);
}

// The plane as the format library prints it by `method` (255 where the paper stays white).
std::vector<uint8_t> Halftoned(std::vector<uint8_t> plane, int method) {
  std::vector<uint8_t> dots(plane.size(), 0);
  Halftoner().Halftone(method, plane.data(), dots.data(), kHeight, kWidth, kWidth);
  return dots;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<uint8_t> source = GreyPlane(SourcePicture());
  // The dialog's methods: 1 error diffusion, 2 threshold value, 3 ordered dithering (which
  // the library also runs for the default, 0).
  return WritePictures(
      argc, argv, "halftone_pictures",
      {{"halftone_source.bmp", [&] { return GreyBmpFile(source, 8); }},
       {"halftone_diffusion.bmp", [&] { return GreyBmpFile(Halftoned(source, 1), 1); }},
       {"halftone_threshold.bmp", [&] { return GreyBmpFile(Halftoned(source, 2), 1); }},
       {"halftone_dither.bmp", [&] { return GreyBmpFile(Halftoned(source, 3), 1); }}});
}
