#include "separation/black_extraction.h"

#include <algorithm>

#include "ribbon_type.h"

namespace {

constexpr Inks kComposite = {255, 255, 255, 0};
constexpr Inks kBoth = {255, 255, 255, 255};
constexpr Inks kKOnly = {0, 0, 0, 255};

constexpr BYTE kEdgeNear = 200;  // two non-K pixels touch the pixel
constexpr BYTE kEdgeFar = 128;   // a non-K pixel within five pixels
constexpr UINT32 kEdgeReach = 5;

bool InsideWithEdges(const PageArea& a, INT64 p, INT64 x) {
  return a.rowStart <= p && p <= a.rowStart + a.rowSpan && a.colStart <= x &&
         x <= a.colStart + a.colSpan;
}

bool InsideWithoutEdges(const PageArea& a, INT64 p, INT64 x) {
  return a.rowStart < p && p < a.rowStart + a.rowSpan && a.colStart < x &&
         x < a.colStart + a.colSpan;
}

Inks EdgeInks(const BYTE* neighbour, BYTE k) {
  Inks inks = PlainInks(neighbour);
  inks.k = k;
  return inks;
}

}  // namespace

PageArea BlackExtraction::Place(const Rect16& rect, int scale, const PageSettings& page) {
  PageArea area{.rowStart = 0,
                .rowSpan = INT64{rect.Width} * scale,
                .colStart = rect.Y,
                .colSpan = rect.Height};
  area.rowStart = std::max<INT64>(page.ImageHeight - area.rowSpan - INT64{rect.X} * scale, 0);
  if (page.Mirror != 0) {
    area.rowStart = std::max<INT64>(page.ImageHeight - area.rowStart - area.rowSpan, 0);
    area.colStart = std::max<INT64>(page.ImageWidth - area.colStart - area.colSpan, 0);
  }
  return area;
}

BlackExtraction::BlackExtraction(const CRibbon& job, const SideSettings& side)
    : levelR_(side.BlackLevelR),
      levelG_(side.BlackLevelG),
      levelB_(side.BlackLevelB),
      noK_(job.Doc.Ribbon == static_cast<SHORT>(RibbonType::YMCS)),
      kOnly_(side.BlackSettingsOn != 0 && side.BlackMethodKOnly != 0),
      cmyAndK_(side.BlackSettingsOn != 0 && side.BlackMethodCmyK != 0),
      settingsOff_(side.BlackSettingsOn == 0),
      duplexYmck_(job.Doc.RibbonMode == 1 && job.Doc.Ribbon == static_cast<SHORT>(RibbonType::YMCK) &&
                  job.Doc.Duplex >= 2) {
  const int scale = job.Doc.Resolution / 600;
  blackArea_ = Place(side.BlackArea, scale, job.Page);
  for (int k = 0; k < 3; ++k)
    if (side.NoBlackAreaOn[k] != 0) noBlack_[noBlackCount_++] = Place(side.NoBlackAreas[k], scale, job.Page);
}

Inks BlackExtraction::Separate(const StripView& strip, UINT32 r, INT64 p, UINT32 x) const {
  const BYTE o = strip.Object(r, x);
  if ((o & kObjectKinds) == 0 || noK_) return PlainInks(strip.Pixel(r, x));
  if (!InsideWithEdges(blackArea_, p, x)) return kComposite;
  for (int k = 0; k < noBlackCount_; ++k)
    if (InsideWithoutEdges(noBlack_[k], p, x)) return kComposite;
  if (o >= kNonKPixel) return kComposite;
  if (kOnly_) {
    // A kind that drew here and keeps its black composite.
    if ((o & kObjectKinds & (o >> 4)) != 0 || duplexYmck_) return kComposite;
    return KBorder(strip, r, x);
  }
  if (cmyAndK_) return kBoth;
  if (settingsOff_) return kComposite;
  return PlainInks(strip.Pixel(r, x));
}

// Softens the border of a K area: a pixel touched by two non-K pixels, or with one within five
// pixels, takes that neighbour's colour under a lighter K. The search stays inside the image
// columns and the strip's rows.
Inks BlackExtraction::KBorder(const StripView& strip, UINT32 r, UINT32 x) const {
  auto counts = [&](UINT32 row, UINT32 col) { return strip.Object(row, col) >= kNonKPixel; };

  struct Step {
    int dx, dy;
  };
  constexpr Step kDirections[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};  // left, up, right, down
  auto inside = [&](INT64 row, INT64 col) {
    return row >= 0 && row < strip.rowCount && col >= 0 && col < strip.cols;
  };

  int found = 0;
  for (const Step& step : kDirections) {
    const INT64 row = INT64{r} + step.dy, col = INT64{x} + step.dx;
    if (!inside(row, col) || !counts(static_cast<UINT32>(row), static_cast<UINT32>(col)))
      continue;
    if (++found == 2)
      return EdgeInks(strip.Pixel(static_cast<UINT32>(row), static_cast<UINT32>(col)), kEdgeNear);
  }

  const UINT32 reach =
      std::min({kEdgeReach, x + 1, r + 1, strip.cols - x, strip.rowCount - r});
  for (const Step& step : kDirections) {
    for (UINT32 d = 1; d <= reach; ++d) {
      const INT64 row = INT64{r} + INT64{step.dy} * d, col = INT64{x} + INT64{step.dx} * d;
      if (!inside(row, col)) continue;
      if (counts(static_cast<UINT32>(row), static_cast<UINT32>(col)))
        return EdgeInks(strip.Pixel(static_cast<UINT32>(row), static_cast<UINT32>(col)), kEdgeFar);
    }
  }
  return kKOnly;
}
