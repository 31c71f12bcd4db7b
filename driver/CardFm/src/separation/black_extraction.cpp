#include "separation/black_extraction.h"

#include <algorithm>

#include "ribbon_table.h"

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
      noK_(ribbon::RowOf(job.Doc.Ribbon).black == ribbon::Black::kNone),
      kOnly_(side.BlackSettingsOn != 0 && side.BlackMethodKOnly != 0),
      cmyAndK_(side.BlackSettingsOn != 0 && side.BlackMethodCmyK != 0),
      settingsOff_(side.BlackSettingsOn == 0),
      splitComposite_(job.Doc.RibbonMode == 1 && job.Doc.Duplex >= 2 &&
                      ribbon::RowOf(job.Doc.Ribbon).Has(ribbon::kSplitFrontComposite)) {
  const int scale = job.Doc.Resolution / 600;
  blackArea_ = Place(side.BlackArea, scale, job.Page);
  for (int k = 0; k < 3; ++k)
    if (side.NoBlackAreaOn[k] != 0)
      noBlack_[noBlackCount_++] = Place(side.NoBlackAreas[k], scale, job.Page);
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
    if ((o & kObjectKinds & (o >> 4)) != 0 || splitComposite_) return kComposite;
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
  const BYTE* map = strip.objectMap + r * strip.mapBytes + x;  // the pixel's own map byte
  const INT64 down = static_cast<INT64>(strip.mapBytes);
  const UINT32 left = x, up = r, right = strip.cols - 1 - x, below = strip.rowCount - 1 - r;

  // Directions in the order the rules look at them: left, up, right, down.
  struct Direction {
    UINT32 room;    // pixels between this one and the edge of the image or strip
    INT64 mapStep;  // from one map byte to the next in this direction
    int dx, dy;
  };
  const Direction directions[4] = {
      {left, -1, -1, 0}, {up, -down, 0, -1}, {right, 1, 1, 0}, {below, down, 0, 1}};
  auto neighbour = [&](const Direction& d, UINT32 distance) {
    return strip.Pixel(static_cast<UINT32>(INT64{r} + INT64{d.dy} * distance),
                       static_cast<UINT32>(INT64{x} + INT64{d.dx} * distance));
  };

  int found = 0;
  for (const Direction& d : directions) {
    if (d.room == 0 || map[d.mapStep] < kNonKPixel) continue;
    if (++found == 2) return EdgeInks(neighbour(d, 1), kEdgeNear);
  }

  const UINT32 reach = std::min({kEdgeReach, x + 1, r + 1, strip.cols - x, strip.rowCount - r});
  for (const Direction& d : directions) {
    const UINT32 last = std::min(reach, d.room);
    for (UINT32 distance = 1; distance <= last; ++distance)
      if (map[d.mapStep * distance] >= kNonKPixel)
        return EdgeInks(neighbour(d, distance), kEdgeFar);
  }
  return kKOnly;
}
