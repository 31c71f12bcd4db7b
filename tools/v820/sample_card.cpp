#include "sample_card.h"

// GCC 12 takes the moves of a growing vector of page objects for reads of uninitialised bytes.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace printer_core;

constexpr SIZEL kCard = {1324, 2112};

ULONG Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<ULONG>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

// A landscape photo: a sky getting lighter towards the horizon, a sun, two rows of hills.
Image Photo() {
  Image image = Image::Blank(kCard.cx, kCard.cy);
  const double horizon = kCard.cy * 0.55;
  for (LONG y = 0; y < kCard.cy; ++y) {
    for (LONG x = 0; x < kCard.cx; ++x) {
      const double far = 1500 + 120 * std::sin(x / 170.0);
      const double near = 1750 + 90 * std::sin(x / 95.0 + 1.3);
      const double sun = std::hypot(x - 950.0, y - 520.0);
      ULONG color;
      if (y > near) {
        color = Rgb(40 + (x % 37), 120 + static_cast<int>((y - near) / 8), 40);
      } else if (y > far) {
        color = Rgb(70, 150 - static_cast<int>((y - far) / 6), 70);
      } else if (sun < 140) {
        color = Rgb(255, 220, 60);
      } else {
        const double t = y / horizon;
        color = Rgb(static_cast<int>(60 + 150 * t), static_cast<int>(110 + 120 * t), 235);
      }
      image.SetPixel(x, y, color);
    }
  }
  return image;
}

// Code 39 patterns of a few characters: 1 wide, 0 narrow; bars and spaces alternate.
struct Code39 {
  char character;
  const char* pattern;
};
constexpr Code39 kCode39[] = {
    {.character = '*', .pattern = "010010100"}, {.character = 'V', .pattern = "110000100"},
    {.character = '8', .pattern = "100100100"}, {.character = '2', .pattern = "001100001"},
    {.character = '0', .pattern = "000110100"},
};

void AddBarCode(Page& page, const char* text, LONG left, LONG top, LONG height) {
  constexpr LONG kNarrow = 6;
  constexpr LONG kWide = 15;
  LONG x = left;
  for (const char* c = text; *c; ++c) {
    for (const Code39& entry : kCode39) {
      if (entry.character != *c) continue;
      for (int i = 0; i < 9; ++i) {
        const LONG width = entry.pattern[i] == '1' ? kWide : kNarrow;
        if (i % 2 == 0) page.objects.push_back(RectObject{{x, top, x + width, top + height}, 0});
        x += width;
      }
      x += kNarrow;  // the gap between characters
    }
  }
}

// A line of text as Arial sets it, its glyphs `height` pixels high.
TextObject Line(LONG x, LONG y, std::u16string text, LONG height = 64) {
  return {.origin = {x, y}, .text = std::move(text), .color = 0, .glyph = {0, height},
          .advance = kFaceAdvances, .face = u"Arial"};
}

ImageObject WholeCard(Image image) {
  ImageObject object;
  object.image = std::move(image);
  object.dest = {0, 0, kCard.cx, kCard.cy};
  return object;
}

}  // namespace

printer_core::Document SampleCard() {
  Document document{.name = u"Sample card", .pageSize = kCard, .pages = {}};
  Page front;
  front.objects.emplace_back(WholeCard(Photo()));
  Page back;
  back.objects.push_back(Line(120, 200, u"V820 SAMPLE CARD"));
  // Labels and their values in two columns.
  constexpr LONG kValues = 400;
  back.objects.push_back(Line(120, 320, u"NAME", 52));
  back.objects.push_back(Line(kValues, 320, u"A SAMPLE", 52));
  back.objects.push_back(Line(120, 400, u"NUMBER", 52));
  back.objects.push_back(Line(kValues, 400, u"0820", 52));
  AddBarCode(back, "*V820*", 160, 1600, 260);
  document.pages.push_back(std::move(front));
  document.pages.push_back(std::move(back));
  return document;
}

RECTL FitRect(SIZEL image, SIZEL page) {
  if (image.cx <= 0 || image.cy <= 0) return {0, 0, 0, 0};
  // The larger scale that keeps the whole image on the page, rounded to whole dots.
  const bool byWidth =
      static_cast<int64_t>(page.cx) * image.cy <= static_cast<int64_t>(page.cy) * image.cx;
  const LONG width =
      byWidth ? page.cx
              : static_cast<LONG>((static_cast<int64_t>(image.cx) * page.cy * 2 + image.cy) /
                                  (2 * image.cy));
  const LONG height =
      byWidth ? static_cast<LONG>((static_cast<int64_t>(image.cy) * page.cx * 2 + image.cx) /
                                  (2 * image.cx))
              : page.cy;
  const LONG left = (page.cx - width) / 2;
  const LONG top = (page.cy - height) / 2;
  return {left, top, left + std::max<LONG>(width, 1), top + std::max<LONG>(height, 1)};
}

RECTL CoverRect(SIZEL image, SIZEL page) {
  if (image.cx <= 0 || image.cy <= 0 || page.cx <= 0 || page.cy <= 0) return {0, 0, 0, 0};
  // a * b / c rounded to a whole dot.
  auto scaled = [](LONG a, LONG b, LONG c) {
    return static_cast<LONG>((static_cast<int64_t>(a) * b * 2 + c) / (2 * static_cast<int64_t>(c)));
  };
  const bool wider =
      static_cast<int64_t>(image.cx) * page.cy > static_cast<int64_t>(page.cx) * image.cy;
  const LONG width = wider ? std::max(scaled(image.cx, page.cy, image.cy), page.cx) : page.cx;
  const LONG height = wider ? page.cy : std::max(scaled(image.cy, page.cx, image.cx), page.cy);
  const LONG left = (width - page.cx) / 2;
  const LONG top = (height - page.cy) / 2;
  return {-left, -top, width - left, height - top};
}

namespace {

// The page's dots of a 24-bit image laid on `place` (which covers the page), each the source
// pixel under its dot as a stretch takes it.
Image CoverPage(const Image& image, const RECTL& place, SIZEL page) {
  Image covered = Image::Blank(page.cx, page.cy);
  const int64_t width = place.right - place.left, height = place.bottom - place.top;
  std::vector<size_t> columns(static_cast<size_t>(page.cx));
  for (LONG x = 0; x < page.cx; ++x)
    columns[static_cast<size_t>(x)] =
        static_cast<size_t>((x - place.left) * image.width / width) * 3;
  for (LONG y = 0; y < page.cy; ++y) {
    const LONG sy = static_cast<LONG>((y - place.top) * image.height / height);
    const BYTE* from = image.bits.data() + static_cast<size_t>(sy) * image.Stride();
    BYTE* to = covered.bits.data() + static_cast<size_t>(y) * covered.Stride();
    for (LONG x = 0; x < page.cx; ++x, to += 3)
      std::copy_n(from + columns[static_cast<size_t>(x)], 3, to);
  }
  return covered;
}

}  // namespace

printer_core::Document ImageCard(printer_core::Image image, std::u16string name, ImageFit fit) {
  const bool landscape = image.width > image.height;
  const SIZEL pageSize = landscape ? SIZEL{kCard.cy, kCard.cx} : kCard;
  Document document{.name = std::move(name), .pageSize = pageSize, .pages = {}};
  ImageObject object;
  if (fit == ImageFit::Cover && image.bitsPerPixel == 24) {
    // Cut in dots of the page, not in whole pixels of the image: a small image keeps its
    // proportions and its middle.
    const RECTL place = CoverRect({image.width, image.height}, pageSize);
    const bool whole = place.left == 0 && place.top == 0 && image.width == pageSize.cx &&
                       image.height == pageSize.cy;
    object.image = whole ? std::move(image) : CoverPage(image, place, pageSize);
    object.dest = {0, 0, pageSize.cx, pageSize.cy};
  } else {
    object.dest = FitRect({image.width, image.height}, pageSize);
    object.image = std::move(image);
  }
  Page page;
  page.objects.emplace_back(std::move(object));
  document.pages.push_back(std::move(page));
  return document;
}
