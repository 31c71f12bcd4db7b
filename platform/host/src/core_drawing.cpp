// The core's own drawing functions: they rasterise into the band surface.
#include "core_objects.h"
#include "raster.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace printer_core {
namespace {

// The raster operation whose result is the source alone, whatever the pattern and destination
// hold.
constexpr BYTE kSrcCopy = 0xCC;

// The low byte is the foreground operation, so 0xCCCC gives 0xCC. The next byte is the background
// one, which applies only where a mask is used.
BYTE Rop3Of(ROP4 rop4) {
  return static_cast<BYTE>(rop4 & 0xFF);
}

// A BytesPerPixel of 0 marks a format these functions cannot write, so the callers refuse the
// surface before they touch a pixel.
bool CanDraw(const SURFOBJ* surface) {
  return surface != nullptr && surface->pvScan0 != nullptr && BytesPerPixel(surface) != 0;
}

// Paints the pixels from `left` up to but not including `right`, cut to `area`. The colour is
// asked for at each pixel because a patterned brush depends on the position; a reversed or empty
// span paints nothing.
void FillSpan(SURFOBJ* surface, const RECTL& area, BRUSHOBJ* brush, const POINTL* origin, LONG y,
              LONG left, LONG right) {
  if (y < area.top || y >= area.bottom) return;
  for (LONG x = std::max(left, area.left); x < std::min(right, area.right); ++x)
    WriteColor(surface, x, y, BrushColor(brush, origin, x, y));
}

// Fills polygons with the even-odd or winding rule, sampling pixel centres.
void FillPolygons(SURFOBJ* surface, const RECTL& area, BRUSHOBJ* brush, const POINTL* origin,
                  const std::vector<std::vector<POINTFIX>>& polygons, bool winding) {
  // Where an edge passes the centre line of a pixel row, and whether it runs down (1) or up (-1).
  struct Crossing {
    double x;
    int direction;
  };
  std::vector<Crossing> crossings;
  for (LONG y = area.top; y < area.bottom; ++y) {
    const double centre = y + 0.5;
    crossings.clear();
    // The crossings of all polygons go into one list, so an inner outline can cut a hole into an
    // outer one.
    for (const std::vector<POINTFIX>& polygon : polygons) {
      for (size_t i = 0; i < polygon.size(); ++i) {
        const POINTFIX& a = polygon[i];
        // The last point joins the first, so a polygon is closed whether or not its first point is
        // repeated.
        const POINTFIX& b = polygon[(i + 1) % polygon.size()];
        // FIX coordinates count sixteenths of a pixel.
        const double ay = a.y / 16.0, by = b.y / 16.0;
        // Skips edges that do not cross the centre line, horizontal ones among them, so the
        // division below never meets a zero height. A vertex exactly on the line counts once: at
        // centre 2.5, an edge from 1 to 2.5 is skipped and its successor from 2.5 to 4 is taken.
        if ((ay <= centre) == (by <= centre)) continue;
        const double x = a.x / 16.0 + (centre - ay) * (b.x - a.x) / 16.0 / (by - ay);
        crossings.push_back({x, by > ay ? 1 : -1});
      }
    }
    // The spans below run between neighbouring crossings, so these must be in order from left to
    // right.
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    int count = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      // With the winding rule the directions are summed and any sum but 0 is inside; with even-odd
      // the crossings are counted and an odd count is inside.
      count += winding ? crossings[i].direction : 1;
      const bool inside = winding ? count != 0 : (count & 1) != 0;
      if (!inside) continue;
      // Pixels whose centre lies between the two crossings.
      const LONG left = static_cast<LONG>(std::ceil(crossings[i].x - 0.5));
      const LONG right = static_cast<LONG>(std::ceil(crossings[i + 1].x - 0.5));
      FillSpan(surface, area, brush, origin, y, left, right);
    }
  }
}

// Steps from one end to the other with an integer error term. The walk covers the whole line and
// only the painting is cut to `area`, so a line that crosses several bands takes the same pixels
// in each.
void PlotLine(SURFOBJ* surface, const RECTL& area, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2,
              LONG y2, bool lastPoint) {
  const LONG dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const LONG sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  LONG error = dx + dy;
  for (LONG x = x1, y = y1;;) {
    const bool last = x == x2 && y == y2;
    if ((!last || lastPoint) && x >= area.left && x < area.right && y >= area.top &&
        y < area.bottom)
      WriteColor(surface, x, y, BrushColor(brush, nullptr, x, y));
    if (last) break;
    // Both tests use the value from before the step, and both may pass, which gives a diagonal
    // step. From (0,0) to (4,2) the pixels are (0,0), (1,1), (2,1), (3,2) and (4,2).
    const LONG twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// A segment `width` pixels wide, as the polygon around it.
void StrokeSegment(SURFOBJ* surface, const RECTL& area, BRUSHOBJ* brush, const POINTL* origin,
                   POINTFIX a, POINTFIX b, LONG width) {
  // Thin lines skip the polygon, which could miss pixel centres and leave gaps. The division drops
  // the fraction of a pixel.
  if (width <= 1) {
    PlotLine(surface, area, brush, a.x / 16, a.y / 16, b.x / 16, b.y / 16, true);
    return;
  }
  const double dx = (b.x - a.x) / 16.0, dy = (b.y - a.y) / 16.0;
  const double length = std::hypot(dx, dy);
  // A segment without length has no direction to set the width against, and would divide by zero
  // below.
  if (length == 0) return;
  // The normal to the segment, half the width long and back in sixteenths. A horizontal segment 4
  // pixels wide gets ny = 32, which is 2 pixels to each side.
  const double nx = -dy / length * width / 2 * 16, ny = dx / length * width / 2 * 16;
  auto at = [](double x, double y) {
    return POINTFIX{static_cast<FIX>(std::lround(x)), static_cast<FIX>(std::lround(y))};
  };
  // The four corners end square at `a` and `b`; no caps or joins are added.
  FillPolygons(surface, area, brush, origin,
               {{at(a.x + nx, a.y + ny), at(b.x + nx, b.y + ny), at(b.x - nx, b.y - ny),
                 at(a.x - nx, a.y - ny)}},
               true);
}

void StrokePolygons(SURFOBJ* surface, const RECTL& area, BRUSHOBJ* brush, const POINTL* origin,
                    const CorePath& path, LONG width) {
  for (const std::vector<POINTFIX>& polygon : path.polygons) {
    // Two points are a line; more are a closed outline.
    const size_t segments = polygon.size() > 2 ? polygon.size() : polygon.size() / 2;
    for (size_t i = 0; i < segments; ++i)
      StrokeSegment(surface, area, brush, origin, polygon[i], polygon[(i + 1) % polygon.size()],
                    width);
  }
}

LONG LineWidth(const LINEATTRS* attributes) {
  // The flag tells which member of the width union holds the value: a float for geometric lines,
  // an integer otherwise. The result is at least 1, so a line never vanishes; 2.5 becomes 3.
  if (attributes == nullptr) return 1;
  if ((attributes->fl & LA_GEOMETRIC) != 0)
    return std::max<LONG>(1, std::lround(attributes->elWidth.e));
  return std::max<LONG>(1, attributes->elWidth.l);
}

// A blit that copies 24-bit source pixels one for one onto a 24-bit target: its rows are
// copied whole, which gives the bytes of the pixel-by-pixel form.
bool IsPlainCopy(const SURFOBJ* target, const SURFOBJ* source, const XLATEOBJ* xlate,
                 const RECTL& dest, const RECTL* sourceRect, BYTE rop3, const ULONG* transparent) {
  // The null tests must come before the reads of `source` and `sourceRect`. A translation table
  // rules the shortcut out because each pixel would have to go through Translate, and so does a
  // difference in size, which needs scaling.
  return rop3 == kSrcCopy && transparent == nullptr && source != nullptr &&
         source->pvScan0 != nullptr && sourceRect != nullptr &&
         BytesPerPixel(source) == 3 && BytesPerPixel(target) == 3 &&
         (xlate == nullptr || (xlate->flXlate & XO_TABLE) == 0) &&
         sourceRect->right - sourceRect->left == dest.right - dest.left &&
         sourceRect->bottom - sourceRect->top == dest.bottom - dest.top;
}

// The rows of `area` from the source, leaving out what falls outside the source.
void CopyRows(SURFOBJ* target, const SURFOBJ* source, const RECTL& area, const RECTL& dest,
              const RECTL& sourceRect) {
  // Adding dx and dy turns a target position into a source position. With the source rectangle at
  // -3 and the destination at 10, dx is -13, so copying starts at target column 13, which is
  // source column 0.
  const LONG dx = sourceRect.left - dest.left, dy = sourceRect.top - dest.top;
  const LONG left = std::max(area.left, -dx);
  const LONG right = std::min(area.right, source->sizlBitmap.cx - dx);
  // Without this, a negative width would turn into a huge byte count in memcpy. The row loop needs
  // no such test, as it simply does not run.
  if (left >= right) return;
  const LONG top = std::max(area.top, -dy);
  const LONG bottom = std::min(area.bottom, source->sizlBitmap.cy - dy);
  for (LONG y = top; y < bottom; ++y)
    std::memcpy(PixelAddress(target, left, y), PixelAddress(source, left + dx, y + dy),
                static_cast<size_t>(right - left) * 3);
}

// Every blit: the destination rectangle scaled from the source rectangle (nearest pixel), the
// raster operation applied, source pixels equal to `transparent` left out.
BOOL Blit(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL& dest,
          const RECTL* sourceRect, BRUSHOBJ* brush, const POINTL* brushOrigin, BYTE rop3,
          const ULONG* transparent = nullptr) {
  if (!CanDraw(target)) return FALSE;
  // Bits of a ROP3 code are numbered by pattern, source and destination. An operand matters when
  // flipping its bit changes the result: 0xCC depends on the source but not the pattern, 0xF0 on
  // the pattern but not the source.
  const bool usesSource = ((rop3 >> 2) ^ rop3) & 0x33;
  const bool usesPattern = ((rop3 >> 4) ^ rop3) & 0x0F;
  if (usesSource && (source == nullptr || source->pvScan0 == nullptr || sourceRect == nullptr))
    return FALSE;
  if (usesPattern && brush == nullptr) return FALSE;
  const LONG destWidth = dest.right - dest.left, destHeight = dest.bottom - dest.top;
  // An empty or reversed destination draws nothing and counts as success. It also keeps zero out
  // of the divisions below.
  if (destWidth <= 0 || destHeight <= 0) return TRUE;
  // The clip and the surface only limit which pixels are visited; scaling still starts from
  // `dest`, so a clipped blit picks the same source pixels as a whole one.
  const RECTL area = Intersect(DrawArea(target, clip), dest);
  if (IsPlainCopy(target, source, xlate, dest, sourceRect, rop3, transparent)) {
    CopyRows(target, source, area, dest, *sourceRect);
    return TRUE;
  }
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      ULONG sourceColor = 0;
      if (usesSource) {
        // Scaling from 2 source columns to 4 target columns reads columns 0, 0, 1, 1; from 8 to 4
        // it reads 0, 2, 4, 6.
        const LONG sx =
            sourceRect->left + (x - dest.left) * (sourceRect->right - sourceRect->left) / destWidth;
        const LONG sy =
            sourceRect->top + (y - dest.top) * (sourceRect->bottom - sourceRect->top) / destHeight;
        // Target pixels whose source position lies outside the bitmap keep their colour.
        if (sx < 0 || sy < 0 || sx >= source->sizlBitmap.cx || sy >= source->sizlBitmap.cy)
          continue;
        const ULONG value = ReadSourceValue(source, sx, sy);
        // The comparison comes before Translate because the transparent colour is given as a
        // source value, not a device colour.
        if (transparent != nullptr && value == *transparent) continue;
        sourceColor = Translate(xlate, value);
      }
      const ULONG pattern = usesPattern ? BrushColor(brush, brushOrigin, x, y) : 0;
      WriteColor(target, x, y, ApplyRop3(rop3, pattern, sourceColor, ReadColor(target, x, y)));
    }
  }
  return TRUE;
}

// The source rectangle has the size of the destination, so Blit copies one to one and may take the
// row copy. A null origin means the top left corner of the source.
RECTL SourceRectAt(const POINTL* origin, const RECTL& dest) {
  const POINTL o = origin ? *origin : POINTL{0, 0};
  return {o.x, o.y, o.x + dest.right - dest.left, o.y + dest.bottom - dest.top};
}

// A missing source surface is fine for operations that do not read it, such as a pattern fill;
// Blit decides that from the operation code.
BOOL CoreBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo,
                RECTL* prclTrg, POINTL* pptlSrc, POINTL*, BRUSHOBJ* pbo, POINTL* pptlBrush,
                ROP4 rop4) {
  if (prclTrg == nullptr) return FALSE;
  const RECTL source = SourceRectAt(pptlSrc, *prclTrg);
  return Blit(psoTrg, psoSrc, pco, pxlo, *prclTrg, &source, pbo, pptlBrush, Rop3Of(rop4));
}

// A plain copy needs no pattern, so the null brush passes the checks in Blit.
BOOL CoreCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                  POINTL* pptlSrc) {
  if (prclDest == nullptr) return FALSE;
  const RECTL source = SourceRectAt(pptlSrc, *prclDest);
  return Blit(psoDest, psoSrc, pco, pxlo, *prclDest, &source, nullptr, nullptr, kSrcCopy);
}

// A null source rectangle is refused by Blit, since a copy reads the source. Pixels are picked by
// nearest position, whatever stretch mode was asked for.
BOOL CoreStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo,
                    COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG) {
  if (prclDest == nullptr) return FALSE;
  return Blit(psoDest, psoSrc, pco, pxlo, *prclDest, prclSrc, nullptr, nullptr, kSrcCopy);
}

BOOL CoreStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo,
                       COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG,
                       BRUSHOBJ* pbo, DWORD rop4) {
  if (prclDest == nullptr) return FALSE;
  return Blit(psoDest, psoSrc, pco, pxlo, *prclDest, prclSrc, pbo, nullptr, Rop3Of(rop4));
}

// `iTransColor` is passed by address because a null pointer is how the other blits tell Blit that
// no colour is left out.
BOOL CoreTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclDst, RECTL* prclSrc, ULONG iTransColor, ULONG) {
  if (prclDst == nullptr) return FALSE;
  return Blit(psoDst, psoSrc, pco, pxlo, *prclDst, prclSrc, nullptr, nullptr, kSrcCopy,
              &iTransColor);
}

// A constant-alpha blend of the source over the destination.
BOOL CoreAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                    RECTL* prclDest, RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  if (!CanDraw(psoDest) || psoSrc == nullptr || prclDest == nullptr || prclSrc == nullptr ||
      pBlendObj == nullptr)
    return FALSE;
  const ULONG alpha = pBlendObj->BlendFunction.SourceConstantAlpha;
  const RECTL area = Intersect(DrawArea(psoDest, pco), *prclDest);
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      const LONG sx = prclSrc->left + x - prclDest->left, sy = prclSrc->top + y - prclDest->top;
      if (sx < 0 || sy < 0 || sx >= psoSrc->sizlBitmap.cx || sy >= psoSrc->sizlBitmap.cy) continue;
      // The source goes through Translate first, so that both operands are device colours when
      // their channels are mixed.
      const ULONG s = Translate(pxlo, ReadSourceValue(psoSrc, sx, sy));
      const ULONG d = ReadColor(psoDest, x, y);
      ULONG blended = 0;
      // The three colour bytes are mixed separately. Source 200 over destination 100 at alpha 128
      // gives (25600 + 12700) / 255 = 150; alpha 255 yields the source and 0 keeps the
      // destination.
      for (int shift = 0; shift < 24; shift += 8) {
        const ULONG channel =
            (((s >> shift) & 0xFF) * alpha + ((d >> shift) & 0xFF) * (255 - alpha)) / 255;
        blended |= channel << shift;
      }
      WriteColor(psoDest, x, y, blended);
    }
  }
  return TRUE;
}

// The fill rule comes from the call's options: FP_WINDINGMODE selects the winding rule, anything
// else is even-odd.
BOOL CoreFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                  MIX, FLONG flOptions) {
  if (!CanDraw(pso) || ppo == nullptr || pbo == nullptr) return FALSE;
  FillPolygons(pso, DrawArea(pso, pco), pbo, pptlBrushOrg, CorePathOf(ppo)->polygons,
               (flOptions & FP_WINDINGMODE) != 0);
  return TRUE;
}

// The outline is drawn segment by segment with one width for the whole path, taken from the line
// attributes, or 1 without them.
BOOL CoreStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo,
                    POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX) {
  if (!CanDraw(pso) || ppo == nullptr || pbo == nullptr) return FALSE;
  StrokePolygons(pso, DrawArea(pso, pco), pbo, pptlBrushOrg, *CorePathOf(ppo),
                 LineWidth(plineattrs));
  return TRUE;
}

BOOL CoreStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pboStroke,
                           LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX,
                           FLONG flOptions) {
  // Both brushes are checked before anything is painted, so a refused call leaves the surface as
  // it was.
  if (!CanDraw(pso) || ppo == nullptr || pboStroke == nullptr || pboFill == nullptr) return FALSE;
  const RECTL area = DrawArea(pso, pco);
  // The fill goes first so that the inner half of a wide outline stays visible on top of it.
  FillPolygons(pso, area, pboFill, pptlBrushOrg, CorePathOf(ppo)->polygons,
               (flOptions & FP_WINDINGMODE) != 0);
  StrokePolygons(pso, area, pboStroke, pptlBrushOrg, *CorePathOf(ppo), LineWidth(plineattrs));
  return TRUE;
}

// A cosmetic line without its last point.
BOOL CoreLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                RECTL*, MIX) {
  if (!CanDraw(pso) || pbo == nullptr) return FALSE;
  // The coordinates are whole pixels here, not FIX. Leaving out the end point means that the next
  // line of a chain, which starts there, does not paint that pixel twice.
  PlotLine(pso, DrawArea(pso, pco), pbo, x1, y1, x2, y2, false);
  return TRUE;
}

BOOL CoreTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ*, CLIPOBJ* pco, RECTL*, RECTL* prclOpaque,
                 BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX) {
  if (!CanDraw(pso) || pstro == nullptr) return FALSE;
  const RECTL area = DrawArea(pso, pco);
  // The background box is painted before the glyphs, which would otherwise be covered by it.
  if (prclOpaque != nullptr && pboOpaque != nullptr) {
    const RECTL box = Intersect(area, *prclOpaque);
    for (LONG y = box.top; y < box.bottom; ++y)
      FillSpan(pso, box, pboOpaque, pptlOrg, y, box.left, box.right);
  }
  // Without a foreground brush the call only paints the background, which still counts as success.
  if (pboFore == nullptr) return TRUE;
  const CoreString& text = *CoreStringOf(pstro);
  for (const GLYPHPOS& glyph : text.glyphs) {
    // A glyph at its pen position may reach past its advance: it keeps within the string's box.
    const RECTL cell =
        text.faceAdvances && text.face
            ? RECTL{pstro->rclBkGround.left, glyph.ptl.y, pstro->rclBkGround.right,
                    glyph.ptl.y + text.glyph.cy}
            : RECTL{glyph.ptl.x, glyph.ptl.y, glyph.ptl.x + text.glyph.cx, glyph.ptl.y + text.glyph.cy};
    const RECTL box = Intersect(area, cell);
    // Without a face there are no glyph shapes to render, so each cell is filled as a solid box.
    if (!text.face) {
      for (LONG y = box.top; y < box.bottom; ++y)
        FillSpan(pso, box, pboFore, pptlOrg, y, box.left, box.right);
      continue;
    }
    // The glyph centred in its cell, its coverage thresholded: the planes are one bit deep.
    const char16_t code = static_cast<char16_t>(glyph.hg);
    const std::u16string_view one(&code, 1);
    const int width = winplat::gdi::Measure(*text.face, one);
    // A glyph 6 wide in a cell of 10 starts 2 pixels in. When the face sets the advances, the
    // glyph starts at its pen position instead.
    const int left = text.faceAdvances ? glyph.ptl.x : glyph.ptl.x + (text.glyph.cx - width) / 2;
    // The glyph position is the top of the cell, while Render wants the baseline, which lies one
    // ascent further down.
    const int baseline = glyph.ptl.y + winplat::gdi::MetricsOf(*text.face).ascent;
    winplat::gdi::Render(*text.face, one, left, baseline, [&](int x, int y, uint8_t coverage) {
      // Render reports coverage per pixel, and half coverage or more counts as ink. The box test
      // keeps the glyph inside both the clip and its cell.
      if (coverage < 128 || x < box.left || x >= box.right || y < box.top || y >= box.bottom) return;
      FillSpan(pso, box, pboFore, pptlOrg, y, x, x + 1);
    });
  }
  return TRUE;
}

// Realizes an 8 x 8 pattern of device colours.
BOOL CoreRealizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo,
                      ULONG) {
  if (psoPattern == nullptr || psoPattern->pvScan0 == nullptr) return FALSE;
  // The memory belongs to the brush object, which releases it, so nothing here frees it. It holds
  // 64 colours, row by row.
  auto* pattern = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, 64 * sizeof(ULONG)));
  if (pattern == nullptr) return FALSE;
  // The remainder repeats a smaller pattern, so in one 4 pixels wide, column 5 reads column 1. Of
  // a larger pattern only the top left 8 x 8 pixels are used.
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x)
      pattern[y * 8 + x] =
          Translate(pxlo, ReadSourceValue(psoPattern, x % psoPattern->sizlBitmap.cx,
                                          y % psoPattern->sizlBitmap.cy)) &
          0xFFFFFF;
  return TRUE;
}

// The core has no device fonts: every font is drawn from glyph bitmaps.
LONG CoreQueryFontData(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) {
  // -1 is the error answer of this call, as there is no device font to describe.
  return -1;
}
ULONG CoreGetGlyphMode(DHPDEV, FONTOBJ*) {
  return FO_GLYPHBITS;
}

// The core does no colour matching of its own: a transform is a token that matches nothing.
HANDLE CoreIcmCreateColorTransform(DHPDEV, LPLOGCOLORSPACEW, PVOID, ULONG, PVOID, ULONG, PVOID,
                                   ULONG, DWORD) {
  // The address serves as a handle that is not null, since null would mean failure. Every
  // transform shares it, so deleting one has nothing to free.
  static int token;
  return &token;
}
BOOL CoreIcmDeleteColorTransform(DHPDEV, HANDLE) {
  return TRUE;
}
BOOL CoreIcmCheckBitmapBits(DHPDEV, HANDLE, SURFOBJ*, PBYTE) {
  return TRUE;
}
BOOL CoreQueryDeviceSupport(SURFOBJ*, XLATEOBJ*, XFORMOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) {
  return FALSE;
}

// CoreDevice copies these entries into a table of its own before it replaces any. An index must
// stand beside a function with that entry's exact parameters, as AsPfn hides a mismatch from the
// compiler.
const DRVFN kFunctions[] = {
    {INDEX_DrvRealizeBrush, AsPfn(CoreRealizeBrush)},
    {INDEX_DrvStrokePath, AsPfn(CoreStrokePath)},
    {INDEX_DrvFillPath, AsPfn(CoreFillPath)},
    {INDEX_DrvStrokeAndFillPath, AsPfn(CoreStrokeAndFillPath)},
    {INDEX_DrvBitBlt, AsPfn(CoreBitBlt)},
    {INDEX_DrvCopyBits, AsPfn(CoreCopyBits)},
    {INDEX_DrvStretchBlt, AsPfn(CoreStretchBlt)},
    {INDEX_DrvTextOut, AsPfn(CoreTextOut)},
    {INDEX_DrvQueryFontData, AsPfn(CoreQueryFontData)},
    {INDEX_DrvLineTo, AsPfn(CoreLineTo)},
    {INDEX_DrvGetGlyphMode, AsPfn(CoreGetGlyphMode)},
    {INDEX_DrvIcmCreateColorTransform, AsPfn(CoreIcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, AsPfn(CoreIcmDeleteColorTransform)},
    {INDEX_DrvIcmCheckBitmapBits, AsPfn(CoreIcmCheckBitmapBits)},
    {INDEX_DrvStretchBltROP, AsPfn(CoreStretchBltROP)},
    {INDEX_DrvAlphaBlend, AsPfn(CoreAlphaBlend)},
    {INDEX_DrvTransparentBlt, AsPfn(CoreTransparentBlt)},
    {INDEX_DrvQueryDeviceSupport, AsPfn(CoreQueryDeviceSupport)},
};

}  // namespace

// The table is constant and lives as long as the program, so the caller must not free it. `count`
// receives the number of entries, not bytes, and must not be null.
const DRVFN* CoreDrawingFunctions(ULONG* count) {
  *count = static_cast<ULONG>(std::size(kFunctions));
  return kFunctions;
}

}  // namespace printer_core
