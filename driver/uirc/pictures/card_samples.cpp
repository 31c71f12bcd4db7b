// uirc_card_samples: draws the "Card && Ribbon" page's 24 card samples (150 x 323, 24 bits)
// into a folder at build time, as <id>.bmp. Pure red is the key colour the page leaves out,
// so every pixel is either exactly the key or a colour well away from it (no blended edges).
// The page centres a picture in its sample control, which is lower than the picture: every
// card lies inside the rows the control shows.
// Usage: uirc_card_samples <output folder>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "picture_files.h"

namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 323;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kKey{255, 0, 0};
constexpr Rgb kOutline{255, 255, 255};
constexpr Rgb kCardFace{214, 226, 240};
constexpr Rgb kLetterA{24, 64, 140};
constexpr Rgb kLetterB{20, 110, 70};

class Picture {
 public:
  Picture() : pixels_(static_cast<size_t>(kWidth) * kHeight, kKey) {}
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
      pixels_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = c;
  }
  Rgb At(int x, int y) const { return pixels_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)]; }

 private:
  std::vector<Rgb> pixels_;
};

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len = dx * dx + dy * dy;
  double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

// The letters in a unit box (0..1 both ways, y down), stroke half-width w.
bool InsideA(double x, double y, double w) {
  return SegmentDistance(x, y, 0.1, 1.0, 0.5, 0.0) < w ||
         SegmentDistance(x, y, 0.9, 1.0, 0.5, 0.0) < w ||
         SegmentDistance(x, y, 0.27, 0.62, 0.73, 0.62) < w;
}

bool InsideBowl(double x, double y, double w, double top, double bottom, double right) {
  // A half ring on the right joined to the stem by two bars.
  const double cy = (top + bottom) / 2, r = (bottom - top) / 2;
  const double start = right - r;
  if (x <= start)
    return (std::fabs(y - top) < w || std::fabs(y - bottom) < w) && x >= 0.15;
  const double d = std::sqrt((x - start) * (x - start) + (y - cy) * (y - cy));
  return std::fabs(d - r) < w;
}

bool InsideB(double x, double y, double w) {
  return SegmentDistance(x, y, 0.15, 0.0, 0.15, 1.0) < w || InsideBowl(x, y, w, 0.0, 0.48, 0.8) ||
         InsideBowl(x, y, w, 0.48, 1.0, 0.88);
}

// One card: outline, face and its letter (upright or turned 180 degrees).
void DrawCard(Picture& p, int left, int top, int width, int height, char letter, bool turned) {
  const int radius = 6;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      // Rounded corners.
      const int cx = x < left + radius ? left + radius : (x >= left + width - radius ? left + width - radius - 1 : x);
      const int cy = y < top + radius ? top + radius : (y >= top + height - radius ? top + height - radius - 1 : y);
      const double d = std::hypot(x - cx, y - cy);
      if (d > radius) continue;
      const bool edge = d > radius - 2 || x < left + 2 || y < top + 2 || x >= left + width - 2 ||
                        y >= top + height - 2;
      p.Set(x, y, edge ? kOutline : kCardFace);
    }
  const int size = (width < height ? width : height) * 6 / 10;
  const int boxLeft = left + (width - size) / 2, boxTop = top + (height - size) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5) / size, v = (y + 0.5) / size;
      if (turned) {
        u = 1 - u;
        v = 1 - v;
      }
      const double w = 0.085;
      if (letter == 'A' ? InsideA(u, v, w) : InsideB(u, v, w))
        p.Set(boxLeft + x, boxTop + y, letter == 'A' ? kLetterA : kLetterB);
    }
}

struct Side {
  char letter;
  bool turned;
};

struct Sample {
  int id;
  bool landscape;
  Side upper;
  bool duplex;
  Side lower;
};

Picture Draw(const Sample& s) {
  Picture p;
  if (!s.duplex) {
    if (s.landscape) DrawCard(p, 4, 114, 142, 94, s.upper.letter, s.upper.turned);
    else DrawCard(p, 16, 72, 118, 180, s.upper.letter, s.upper.turned);
  } else if (s.landscape) {
    DrawCard(p, 4, 58, 142, 94, s.upper.letter, s.upper.turned);
    DrawCard(p, 4, 171, 142, 94, s.lower.letter, s.lower.turned);
  } else {
    // A control of 300 rows shows rows 11 to 310 of the 323.
    DrawCard(p, 30, 15, 90, 142, s.upper.letter, s.upper.turned);
    DrawCard(p, 30, 165, 90, 142, s.lower.letter, s.lower.turned);
  }
  return p;
}

std::vector<uint8_t> BmpBytes(const Picture& p) {
  const int stride = (kWidth * 3 + 3) & ~3;
  const uint32_t data = static_cast<uint32_t>(stride) * kHeight;
  std::vector<uint8_t> rows;
  rows.reserve(data);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = p.At(x, y);
      rows.push_back(static_cast<uint8_t>(c.b));
      rows.push_back(static_cast<uint8_t>(c.g));
      rows.push_back(static_cast<uint8_t>(c.r));
    }
    for (int pad = kWidth * 3; pad < stride; ++pad) rows.push_back(0);
  }
  return pictures::BmpFile({.width = kWidth, .height = kHeight, .bits = 24, .imageSize = data}, {},
                           rows);
}

constexpr Side A{'A', false}, At{'A', true}, B{'B', false}, Bt{'B', true}, None{'A', false};

constexpr Sample kSamples[] = {
    {1119, true, A, false, None},   {1120, true, At, false, None},  {1121, true, B, false, None},
    {1122, true, Bt, false, None},  {1124, false, A, false, None},  {1126, false, At, false, None},
    {1127, false, B, false, None},  {1128, false, Bt, false, None}, {1191, true, A, true, B},
    {1192, false, A, true, B},      {1194, true, At, true, B},      {1195, true, At, true, Bt},
    {1196, true, A, true, Bt},      {1197, false, At, true, B},     {1198, false, At, true, Bt},
    {1199, false, A, true, Bt},     {1201, true, B, true, A},       {1202, true, B, true, At},
    {1203, true, Bt, true, At},     {1204, true, Bt, true, A},      {1205, false, Bt, true, A},
    {1206, false, Bt, true, At},    {1207, false, B, true, At},     {1208, false, B, true, A},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<pictures::PictureFile> files;
  for (const Sample& s : kSamples)
    files.push_back({std::to_string(s.id) + ".bmp", [&s] { return BmpBytes(Draw(s)); }});
  return pictures::WritePictures(argc, argv, "uirc_card_samples", files);
}
