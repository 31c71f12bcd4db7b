// Pens, brushes, filling, lines, rectangles, ellipses and single pixels.
#include "gdi/dc.h"

#include <winplat/kernel.h>
#include <winplat/user.h>

#include <cmath>
#include <cstdlib>

using namespace winplat::gdi;

namespace {

void FillWith(Canvas& canvas, const DcState& state, const Brush& brush, RECT target) {
  canvas.Each(target, [&](int x, int y) {
    uint32_t rgb;
    if (BrushColor(brush, state, x, y, &rgb)) canvas.Set(x, y, rgb);
  });
}

RECT ToTarget(const Canvas& c, int l, int t, int r, int b) {
  return RECT{c.X(l), c.Y(t), c.X(r), c.Y(b)};
}

uint32_t PenColor(const DcState& s) {
  return RgbOf(s.penObj && s.penObj->dcPen ? s.dcPen : s.penObj ? s.penObj->color : 0);
}

bool PenVisible(const DcState& s) { return s.penObj && s.penObj->style != PS_NULL; }

// A line in target coordinates without its last point, as Windows draws it.
void Line(Canvas& canvas, const DcState& s, int x0, int y0, int x1, int y1) {
  if (!PenVisible(s)) return;
  const uint32_t color = PenColor(s);
  const int width = std::max(1, s.penObj->width);
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int step = 0;
  while (!(x0 == x1 && y0 == y1)) {
    bool on = true;
    switch (s.penObj->style) {
      case PS_DOT: on = (step % 2) == 0; break;
      case PS_DASH: on = (step % 9) < 6; break;
      case PS_DASHDOT: on = (step % 12) < 6 || (step % 12) == 8; break;
      default: break;
    }
    ++step;
    if (on) {
      const int half = (width - 1) / 2;
      for (int oy = -half; oy < width - half; ++oy)
        for (int ox = -half; ox < width - half; ++ox)
          if (canvas.Visible(x0 + ox, y0 + oy)) canvas.Set(x0 + ox, y0 + oy, color);
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

std::shared_ptr<Brush> BrushArgument(HBRUSH brush) {
  // A system colour index + 1 stands for that colour's brush.
  const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(brush);
  if (value > 0 && value <= 31) {
    return LookupAs<Brush>(GetSysColorBrush(static_cast<int>(value - 1)), Kind::Brush);
  }
  auto b = LookupAs<Brush>(brush, Kind::Brush);
  if (!b) SetLastError(ERROR_INVALID_HANDLE);
  return b;
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  auto pen = std::make_shared<Pen>();
  pen->style = static_cast<UINT>(style) & 0x0F;
  if (pen->style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  pen->width = std::max(1, width);
  pen->color = color & 0xFFFFFF;
  return static_cast<HPEN>(Insert(pen));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (pen == nullptr) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_shared<Brush>();
  brush->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Insert(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto brush = std::make_shared<Brush>();
  brush->style = BS_HATCHED;
  brush->hatch = hatch;
  brush->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Insert(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto source = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
  if (!source) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto brush = std::make_shared<Brush>();
  brush->style = BS_PATTERN;
  auto copy = NewBitmap(source->width, source->height, source->bpp);
  {
    std::lock_guard lock(source->mutex);
    copy->colors = source->colors;
    std::copy(source->masks, source->masks + 3, copy->masks);
    for (int y = 0; y < source->height; ++y)
      std::copy(source->RowBits(y), source->RowBits(y) + source->stride, copy->RowBits(y));
  }
  brush->pattern = copy;
  return static_cast<HBRUSH>(Insert(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(Stock(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  auto dc = LookupDc(handle);
  if (!dc || rect == nullptr) return 0;
  auto brush = BrushArgument(brushHandle);
  if (!brush) return 0;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  FillWith(canvas, dc->state, *brush, ToTarget(canvas, rect->left, rect->top, rect->right, rect->bottom));
  return 1;
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brushHandle) {
  auto dc = LookupDc(handle);
  auto r = LookupAs<Region>(region, Kind::Region);
  if (!dc || !r) return FALSE;
  auto brush = BrushArgument(brushHandle);
  if (!brush) return FALSE;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  for (const RECT& c : r->rects)
    FillWith(canvas, dc->state, *brush, ToTarget(canvas, c.left, c.top, c.right, c.bottom));
  return TRUE;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  auto dc = LookupDc(handle);
  if (!dc || rect == nullptr) return 0;
  auto brush = BrushArgument(brushHandle);
  if (!brush) return 0;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  const RECT r = ToTarget(canvas, rect->left, rect->top, rect->right, rect->bottom);
  FillWith(canvas, dc->state, *brush, {r.left, r.top, r.right, r.top + 1});
  FillWith(canvas, dc->state, *brush, {r.left, r.bottom - 1, r.right, r.bottom});
  FillWith(canvas, dc->state, *brush, {r.left, r.top + 1, r.left + 1, r.bottom - 1});
  FillWith(canvas, dc->state, *brush, {r.right - 1, r.top + 1, r.right, r.bottom - 1});
  return 1;
}

BOOL InvertRect(HDC handle, const RECT* rect) {
  auto dc = LookupDc(handle);
  if (!dc || rect == nullptr) return FALSE;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  canvas.Each(ToTarget(canvas, rect->left, rect->top, rect->right, rect->bottom),
              [&](int x, int y) { canvas.Set(x, y, ~canvas.Get(x, y) & 0xFFFFFF); });
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  const DcState& s = dc->state;
  RECT r = ToTarget(canvas, std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom));
  const int w = PenVisible(s) ? std::max(1, s.penObj->width) : 0;
  if (s.brushObj) FillWith(canvas, s, *s.brushObj, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w});
  if (w > 0) {
    Brush pen;
    pen.color = ColorOf(PenColor(s));
    FillWith(canvas, s, pen, {r.left, r.top, r.right, r.top + w});
    FillWith(canvas, s, pen, {r.left, r.bottom - w, r.right, r.bottom});
    FillWith(canvas, s, pen, {r.left, r.top + w, r.left + w, r.bottom - w});
    FillWith(canvas, s, pen, {r.right - w, r.top + w, r.right, r.bottom - w});
  }
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  const DcState& s = dc->state;
  const RECT r = ToTarget(canvas, std::min(left, right), std::min(top, bottom),
                          std::max(left, right), std::max(top, bottom));
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  if (rx <= 0 || ry <= 0) return TRUE;
  const double w = PenVisible(s) ? std::max(1, s.penObj->width) : 0;
  const uint32_t penColor = PenColor(s);
  canvas.Each(r, [&](int x, int y) {
    const double px = x + 0.5 - cx, py = y + 0.5 - cy;
    const double outer = (px * px) / (rx * rx) + (py * py) / (ry * ry);
    if (outer > 1.0) return;
    const double irx = rx - w, iry = ry - w;
    const bool inside = irx > 0 && iry > 0 && (px * px) / (irx * irx) + (py * py) / (iry * iry) <= 1.0;
    if (!inside) {
      canvas.Set(x, y, penColor);
    } else if (s.brushObj) {
      uint32_t rgb;
      if (BrushColor(*s.brushObj, s, x, y, &rgb)) canvas.Set(x, y, rgb);
    }
  });
  return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  std::lock_guard lock(dc->mutex);
  if (previous) *previous = dc->state.position;
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  const POINT from = dc->state.position;
  Line(canvas, dc->state, canvas.X(from.x), canvas.Y(from.y), canvas.X(x), canvas.Y(y));
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  auto dc = LookupDc(handle);
  if (!dc || points == nullptr || count < 2) return FALSE;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  for (int i = 1; i < count; ++i)
    Line(canvas, dc->state, canvas.X(points[i - 1].x), canvas.Y(points[i - 1].y),
         canvas.X(points[i].x), canvas.Y(points[i].y));
  return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count) {
  auto dc = LookupDc(handle);
  if (!dc || points == nullptr || count < 2) return FALSE;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  const DcState& s = dc->state;
  if (s.brushObj) {  // even-odd scanline fill over pixel centres
    LONG top = points[0].y, bottom = points[0].y;
    for (int i = 0; i < count; ++i) {
      top = std::min(top, points[i].y);
      bottom = std::max(bottom, points[i].y);
    }
    for (LONG y = top; y < bottom; ++y) {
      std::vector<double> xs;
      const double cy = y + 0.5;
      for (int i = 0; i < count; ++i) {
        const POINT a = points[i], b = points[(i + 1) % count];
        if ((a.y <= cy) != (b.y <= cy))
          xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const LONG l = static_cast<LONG>(std::ceil(xs[i] - 0.5)), r = static_cast<LONG>(std::ceil(xs[i + 1] - 0.5));
        FillWith(canvas, s, *s.brushObj, ToTarget(canvas, l, y, r, y + 1));
      }
    }
  }
  for (int i = 0; i < count; ++i)
    Line(canvas, s, canvas.X(points[i].x), canvas.Y(points[i].y),
         canvas.X(points[(i + 1) % count].x), canvas.Y(points[(i + 1) % count].y));
  return TRUE;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  auto dc = LookupDc(handle);
  if (!dc) return CLR_INVALID;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  const int tx = canvas.X(x), ty = canvas.Y(y);
  if (!canvas.Visible(tx, ty)) return CLR_INVALID;
  return ColorOf(canvas.Get(tx, ty));
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  auto dc = LookupDc(handle);
  if (!dc) return CLR_INVALID;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  const int tx = canvas.X(x), ty = canvas.Y(y);
  if (!canvas.Visible(tx, ty)) return CLR_INVALID;
  canvas.Set(tx, ty, RgbOf(color));
  return ColorOf(canvas.Get(tx, ty));
}
