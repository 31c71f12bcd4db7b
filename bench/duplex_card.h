// The duplex card the print benchmark prints: a full-bleed photo on the front, text and bars on
// the back, with the job options that make it a portrait two-sided card. The end-to-end tests
// pin the stream it prints to, so that a faster print path is known to print the same card.
#pragma once

#include <cmath>
#include <utility>

#include "printer_core/printer_core.h"

namespace bench_card {

inline constexpr SIZEL kCard = {1324, 2112};

inline printer_core::Image Photo() {
  printer_core::Image image = printer_core::Image::Blank(kCard.cx, kCard.cy);
  for (LONG y = 0; y < kCard.cy; ++y)
    for (LONG x = 0; x < kCard.cx; ++x)
      image.SetPixel(x, y, ((x * 255 / kCard.cx) << 16) | ((y * 255 / kCard.cy) << 8) |
                               static_cast<ULONG>(128 + 100 * std::sin(x / 50.0)));
  return image;
}

inline printer_core::Document DuplexCard() {
  using namespace printer_core;
  Document document{.name = TEXT("Card"), .pageSize = kCard, .pages = {}};
  Page front;
  ImageObject photo;
  photo.image = Photo();
  photo.dest = {0, 0, kCard.cx, kCard.cy};
  front.objects.emplace_back(std::move(photo));
  Page back;
  back.objects.emplace_back(
      TextObject{.origin = {100, 200}, .text = TEXT("V820 CARD"), .color = 0});
  for (LONG x = 100; x < 700; x += 20)
    back.objects.emplace_back(RectObject{{x, 1600, x + 8, 1860}, 0});
  document.pages.push_back(std::move(front));
  document.pages.push_back(std::move(back));
  return document;
}

inline printer_core::JobOptions DuplexOptions() {
  printer_core::JobOptions options;
  options.configure = [](DEVMODEW& publicDm, BYTE*) {
    publicDm.dmOrientation = DMORIENT_PORTRAIT;
    publicDm.dmDuplex = DMDUP_VERTICAL;
  };
  return options;
}

}  // namespace bench_card
