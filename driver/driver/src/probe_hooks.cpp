// The hooks that find their pixels by a probe colour: text, path fills and strokes, lines and
// brush blits.
#include "hooks.h"
#include "probe_drawing.h"

// Draws the text once, either plainly or with a probe in place of the foreground brush; the opaque
// brush is passed on as it is in both cases.
BOOL HookTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                 RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                 MIX mix) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvTextOut>(*device.pdev, kSlotTextOut);
  if (unidrv == nullptr) return FALSE;
  // Everything but the foreground brush is fixed here, so the plain path and DrawWithProbe make
  // the same call and differ in that brush alone.
  auto draw = [&](BRUSHOBJ* fore) {
    return unidrv(pso, pstro, pfo, pco, prclExtra, prclOpaque, fore, pboOpaque, pptlOrg, mix);
  };
  const BandMarker marker(device.devobj, pso);
  // The clip's bounds are the rectangle searched for the probe, so without a clip the text is
  // drawn plainly. A pattern brush, with an iSolidColor of 0xFFFFFFFF, passes for white and is
  // drawn plainly too.
  if (!marker.GateOpen() || pboFore == nullptr || IsWhiteBrush(pboFore) || pco == nullptr ||
      !marker.CanMark())
    return draw(pboFore);
  return DrawWithProbe(marker, pco->rclBounds, kTextProbeBase, pboFore, kObjectText, draw);
}

BOOL HookFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                  MIX mix, FLONG flOptions) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvFillPath>(*device.pdev, kSlotFillPath);
  if (unidrv == nullptr) return FALSE;
  auto draw = [&](BRUSHOBJ* brush) {
    return unidrv(pso, ppo, pco, brush, pptlBrushOrg, mix, flOptions);
  };
  const BandMarker marker(device.devobj, pso);
  if (!marker.GateOpen() || pbo == nullptr || IsWhiteBrush(pbo) || pco == nullptr) return draw(pbo);
  // Reached only for a fill that should be marked: when the marker cannot do so, the call ends
  // with FALSE and nothing drawn, where HookTextOut draws plainly.
  if (!marker.CanMark()) return FALSE;
  return DrawWithProbe(marker, pco->rclBounds, kFigureProbeBase, pbo, kObjectFigure, draw);
}

BOOL HookStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                    POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvStrokePath>(*device.pdev, kSlotStrokePath);
  if (unidrv == nullptr) return FALSE;
  auto draw = [&](BRUSHOBJ* brush) {
    return unidrv(pso, ppo, pco, pxo, brush, pptlBrushOrg, plineattrs, mix);
  };
  // Strokes mark whatever the side's black settings say; only the stroked pixels count.
  const BandMarker marker(device.devobj, pso);
  // The brush is not tested for black here. A coloured stroke also goes through the probe, but
  // DrawWithProbe then only gives its pixels their own colour back and marks none.
  if (pxo == nullptr || pptlBrushOrg == nullptr || pco == nullptr || pbo == nullptr ||
      IsWhiteBrush(pbo) || !marker.CanMark())
    return draw(pbo);
  return DrawWithProbe(marker, pco->rclBounds, kFigureProbeBase, pbo, kObjectFigure, draw);
}

// Stroke and fill are drawn by one Unidrv call, so DrawWithProbe, which swaps a single brush, does
// not fit. Here one probe colour stands in for both brushes when both are black, or else for the
// one whose colour is 0, while the other keeps its colour.
BOOL HookStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                           BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                           POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvStrokeAndFillPath>(*device.pdev, kSlotStrokeAndFillPath);
  if (unidrv == nullptr) return FALSE;
  auto draw = [&](BRUSHOBJ* stroke, BRUSHOBJ* fill) {
    return unidrv(pso, ppo, pco, pxo, stroke, plineattrs, fill, pptlBrushOrg, mixFill, flOptions);
  };
  const BandMarker marker(device.devobj, pso);
  if (!marker.GateOpen()) return draw(pboStroke, pboFill);
  if (pboStroke == nullptr || pboFill == nullptr) return FALSE;
  const ULONG stroke = pboStroke->iSolidColor & kWhite;
  const ULONG fill = pboFill->iSolidColor & kWhite;
  // Two colours of which neither is 0 (and not both black) have nothing to probe: the
  // pixels they draw cannot be told from those already there.
  const bool bothBlack = marker.IsBlackColor(stroke) && marker.IsBlackColor(fill);
  if (pco == nullptr || !marker.CanMark() || (!bothBlack && stroke != 0 && fill != 0))
    return draw(pboStroke, pboFill);

  // The colour of the brush that is not replaced goes along as the third argument: a probe equal
  // to it would make that brush's pixels count as found, and they would be marked and turned black
  // below.
  std::optional<ULONG> probe;
  if (bothBlack)
    probe = marker.ProbeColor(pco->rclBounds, kFigureProbeBase);
  else
    probe = marker.ProbeColor(pco->rclBounds, kFigureProbeBase, stroke != 0 ? stroke : fill);
  if (!probe) return FALSE;
  // With stroke 0 and a pure red or blue fill, the stroke copy takes the probe and the fill copy
  // keeps its colour. When both are black, both copies take the same probe.
  BRUSHOBJ strokeCopy =
      BrushCopy(pboStroke, bothBlack || stroke == 0 ? *probe : pboStroke->iSolidColor);
  BRUSHOBJ fillCopy = BrushCopy(pboFill, bothBlack || fill == 0 ? *probe : pboFill->iSolidColor);
  const BOOL drawn = draw(&strokeCopy, &fillCopy);
  if (!drawn) return drawn;
  // Found pixels become exactly 0, even when both brushes were black without being 0;
  // DrawWithProbe would restore the brush's own colour instead.
  ForEachPixel(marker.CutToSurface(pco->rclBounds), [&](LONG x, LONG y) {
    if (marker.ColorAt(x, y) != *probe) return;
    marker.Mark(x, y, kObjectFigure);
    marker.SetColor(x, y, 0);
  });
  return drawn;
}

BOOL HookLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                RECTL* prclBounds, MIX mix) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvLineTo>(*device.pdev, kSlotLineTo);
  if (unidrv == nullptr) return FALSE;
  auto draw = [&](BRUSHOBJ* brush) {
    return unidrv(pso, pco, brush, x1, y1, x2, y2, prclBounds, mix);
  };
  const BandMarker marker(device.devobj, pso);
  // A line without a clip can still be marked, as its own bounds then serve as the search
  // rectangle. Only when both are missing is there nowhere to search.
  const RECTL* rect = pco != nullptr ? &pco->rclBounds : prclBounds;
  // Only black lines are worth a probe: DrawWithProbe would mark nothing for another colour, so
  // those are drawn directly.
  if (rect == nullptr || !marker.GateOpen() || pbo == nullptr ||
      !marker.IsBlackColor(pbo->iSolidColor) || !marker.CanMark())
    return draw(pbo);
  return DrawWithProbe(marker, *rect, kFigureProbeBase, pbo, kObjectFigure, draw);
}
