// graphics_pictures: draws the Graphics pages' sample photograph (190 x 160) at build time, as
// an 8-bit palette picture in colour (pelcolor.bmp: 256 colours chosen by median cut, error
// diffused) and as its grey version (pelgray.bmp: the grey ramp, one entry per level).
// A portrait in front of a lake, hills and a summer sky, with the grain of a photograph. Pure
// red (the pages' key colour) is never used.
// Usage: graphics_pictures <output folder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas.h"
#include "picture_files.h"

namespace {

using namespace pictures;

constexpr int kWidth = 190, kHeight = 160;

struct Rgb8 {
  int r, g, b;
};

Canvas Scene() {
  Canvas c(kWidth, kHeight, kWidth, kHeight);
  const auto all = [](double, double) { return true; };
  // Sky, sun and clouds.
  c.Fill(all, Vertical(Rgb(0x2D6FC4), 0, Rgb(0xBFDDF5), 78));
  c.Fill(Circle(150, 24, 13), Rgb(0xFFF3B0));
  c.Fill(Circle(150, 24, 20), Rgb(0xFFF3B0, 0.25));
  for (const auto& [x, y, r] : std::vector<std::array<double, 3>>{
           {28, 22, 9}, {40, 18, 12}, {54, 23, 9}, {98, 34, 7}, {108, 30, 10}, {119, 35, 7}})
    c.Fill(Circle(x, y, r), Rgb(0xFFFFFF, 0.85));
  // Far hills, a forest line, the lake and the meadow in front.
  c.Fill(Polygon({{0, 70}, {30, 48}, {62, 64}, {96, 44}, {140, 66}, {170, 52}, {190, 60},
                  {190, 84}, {0, 84}}),
         Vertical(Rgb(0x6F8FB0), 44, Rgb(0x4E7358), 84));
  for (int i = 0; i < 24; ++i) {
    const double x = i * 8.3;
    const double h = 6 + (i * 37 % 7);
    c.Fill(Polygon({{x - 4, 86}, {x, 86 - h - 4}, {x + 4, 86}}), Rgb(0x1F4A2A));
  }
  c.Fill([](double, double y) { return y >= 86 && y < 108; },
         Vertical(Rgb(0x3C7FB8), 86, Rgb(0x8FC3E3), 108));
  for (int i = 0; i < 9; ++i)
    c.Fill(RoundRect(8 + i * 21, 92 + (i % 3) * 5, 22 + i * 21, 93 + (i % 3) * 5, 0.5),
           Rgb(0xE8F4FF, 0.6));
  c.Fill([](double, double y) { return y >= 106; }, Vertical(Rgb(0x7DB548), 106, Rgb(0x3E7A23), 160));
  // Flowers in the grass: yellow, white and violet.
  const uint32_t flowers[] = {0xF7D038, 0xFFFFFF, 0xB066D6, 0xF29A2E};
  for (int i = 0; i < 40; ++i) {
    const double x = (i * 53) % 190;
    const double y = 114 + (i * 29) % 44;
    c.Fill(Circle(x, y, 1.6), Rgb(flowers[i % 4]));
  }
  // The person: shoulders in a coral shirt, neck, face, hair, eyes and smile.
  c.Fill(Polygon({{48, 160}, {56, 128}, {76, 118}, {114, 118}, {134, 128}, {142, 160}}),
         Vertical(Rgb(0xE86A4F), 118, Rgb(0xB8432F), 160));
  c.Fill(Polygon({{86, 118}, {95, 132}, {104, 118}}), Rgb(0xF4F1EA));
  c.Fill(RoundRect(87, 100, 103, 122, 4), Rgb(0xD9A27E));
  c.Fill(Ellipse(95, 86, 21, 26), Vertical(Rgb(0xF3C7A3), 60, Rgb(0xD99D76), 112));
  c.Fill(Minus(Ellipse(95, 76, 24, 22), Ellipse(95, 92, 20, 22)), Rgb(0x4A2E1C));
  c.Fill(Ellipse(74, 90, 4, 12), Rgb(0x4A2E1C));
  c.Fill(Ellipse(116, 90, 4, 12), Rgb(0x4A2E1C));
  c.Fill(Ellipse(87, 86, 3, 2), Rgb(0xFFFFFF));
  c.Fill(Ellipse(103, 86, 3, 2), Rgb(0xFFFFFF));
  c.Fill(Circle(87, 86, 1.4), Rgb(0x3B5A7A));
  c.Fill(Circle(103, 86, 1.4), Rgb(0x3B5A7A));
  c.Fill(Minus(Ellipse(95, 98, 8, 5), Ellipse(95, 96, 8, 4)), Rgb(0xB5505A));
  c.Fill(Ellipse(84, 96, 4, 2.5), Rgb(0xF08F86, 0.35));
  c.Fill(Ellipse(106, 96, 4, 2.5), Rgb(0xF08F86, 0.35));
  return c;
}

// The scene's pixels with a soft vignette and a fixed grain, as a camera would give them.
std::vector<Rgb8> Photograph() {
  const std::vector<uint8_t> rgba = Scene().Rgba();
  std::vector<Rgb8> pixels(kWidth * kHeight);
  uint32_t seed = 0x2468ACE1u;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      const double dx = (x - kWidth / 2.0) / kWidth, dy = (y - kHeight / 2.0) / kHeight;
      const double light = 1.0 - 0.35 * (dx * dx + dy * dy);
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>((seed >> 24) % 9) - 4;
      auto channel = [&](int k) {
        const int v = static_cast<int>(rgba[i * 4 + k] * light + 0.5) + grain;
        return std::clamp(v, 0, 255);
      };
      pixels[i] = {channel(0), channel(1), channel(2)};
    }
  return pixels;
}

// 256 colours by median cut: the box with the widest channel is split at its median until
// there are 256 boxes; each entry is its box's mean.
std::vector<Rgb8> MedianCut(const std::vector<Rgb8>& pixels) {
  struct Box {
    std::vector<Rgb8> p;
  };
  std::vector<Box> boxes{{pixels}};
  auto spread = [](const Box& b, int* channel) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (const Rgb8& c : b.p) {
      const int v[3] = {c.r, c.g, c.b};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
      if (hi[k] - lo[k] > hi[best] - lo[best]) best = k;
    *channel = best;
    return hi[best] - lo[best];
  };
  while (boxes.size() < 256) {
    size_t widest = 0;
    int widestSpread = -1, channel = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int k = 0;
      const int s = boxes[i].p.size() > 1 ? spread(boxes[i], &k) : 0;
      if (s > widestSpread) widestSpread = s, widest = i, channel = k;
    }
    if (widestSpread <= 0) break;
    std::vector<Rgb8>& p = boxes[widest].p;
    auto value = [channel](const Rgb8& c) { return channel == 0 ? c.r : channel == 1 ? c.g : c.b; };
    std::sort(p.begin(), p.end(), [&](const Rgb8& a, const Rgb8& b) { return value(a) < value(b); });
    Box upper{std::vector<Rgb8>(p.begin() + static_cast<long>(p.size() / 2), p.end())};
    p.resize(p.size() / 2);
    boxes.push_back(std::move(upper));
  }
  std::vector<Rgb8> palette;
  for (const Box& b : boxes) {
    long sum[3] = {0, 0, 0};
    for (const Rgb8& c : b.p) sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
    const long n = static_cast<long>(b.p.size());
    Rgb8 mean{static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
    if (mean.r == 255 && mean.g == 0 && mean.b == 0) mean.r = 254;  // never the key colour
    palette.push_back(mean);
  }
  while (palette.size() < 256) palette.push_back(palette.front());
  return palette;
}

int Nearest(const std::vector<Rgb8>& palette, int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    const long dr = r - palette[i].r, dg = g - palette[i].g, db = b - palette[i].b;
    const long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<int>(i);
  }
  return best;
}

// Indexes of the pixels in the palette, Floyd-Steinberg diffused.
std::vector<uint8_t> Dither(const std::vector<Rgb8>& pixels, const std::vector<Rgb8>& palette) {
  std::vector<std::array<double, 3>> work(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) work[i] = {double(pixels[i].r), double(pixels[i].g), double(pixels[i].b)};
  std::vector<uint8_t> index(pixels.size());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      int v[3];
      for (int k = 0; k < 3; ++k) v[k] = std::clamp(static_cast<int>(std::lround(work[i][k])), 0, 255);
      const int n = Nearest(palette, v[0], v[1], v[2]);
      index[i] = static_cast<uint8_t>(n);
      const double e[3] = {double(v[0] - palette[n].r), double(v[1] - palette[n].g), double(v[2] - palette[n].b)};
      auto spread = [&](int ox, int oy, double f) {
        const int nx = x + ox, ny = y + oy;
        if (nx < 0 || nx >= kWidth || ny >= kHeight) return;
        for (int k = 0; k < 3; ++k) work[static_cast<size_t>(ny) * kWidth + nx][k] += e[k] * f;
      };
      spread(1, 0, 7 / 16.0);
      spread(-1, 1, 3 / 16.0);
      spread(0, 1, 5 / 16.0);
      spread(1, 1, 1 / 16.0);
    }
  return index;
}

// An 8-bit bottom-up BMP with its 256-entry colour table.
std::vector<uint8_t> BmpFile8(const std::vector<uint8_t>& index, const std::vector<Rgb8>& palette) {
  const uint32_t stride = (kWidth + 3) / 4 * 4;
  std::vector<uint32_t> table;
  for (const Rgb8& c : palette)
    table.push_back(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
                    static_cast<uint32_t>(c.b));
  std::vector<uint8_t> rows;
  for (int y = kHeight - 1; y >= 0; --y) {
    const size_t row = static_cast<size_t>(y) * kWidth;
    rows.insert(rows.end(), index.begin() + static_cast<long>(row),
                index.begin() + static_cast<long>(row + kWidth));
    rows.resize(rows.size() + (stride - kWidth), 0);
  }
  return BmpFile({.width = kWidth, .height = kHeight, .bits = 8, .imageSize = stride * kHeight,
                  .colorsUsed = 256, .colorsImportant = 256},
                 table, rows);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Rgb8> photo = Photograph();
  const std::vector<Rgb8> palette = MedianCut(photo);
  const std::vector<uint8_t> colour = Dither(photo, palette);

  std::vector<Rgb8> ramp(256);
  std::vector<uint8_t> grey(photo.size());
  for (int i = 0; i < 256; ++i) ramp[i] = {i, i, i};
  for (size_t i = 0; i < photo.size(); ++i)
    grey[i] = static_cast<uint8_t>((photo[i].r * 299 + photo[i].g * 587 + photo[i].b * 114 + 500) / 1000);

  return WritePictures(argc, argv, "graphics_pictures",
                       {{"pelcolor.bmp", [&] { return BmpFile8(colour, palette); }},
                        {"pelgray.bmp", [&] { return BmpFile8(grey, ramp); }}});
}
