// Device contexts: window surfaces and memory DCs, their state, saving and clipping.
#include "gdi/dc.h"

#include "core/screen.h"

#include <winplat/kernel.h>

#include <algorithm>
#include <utility>

namespace winplat::gdi {

// The shared pointer keeps the DC alive for the caller even if another thread deletes the handle
// meanwhile.
std::shared_ptr<Dc> LookupDc(HDC dc) {
  auto found = LookupAs<Dc>(dc, Kind::Dc);
  if (!found) SetLastError(ERROR_INVALID_HANDLE);
  return found;
}

// Parts that come out empty are dropped, so an empty list means nothing is left.
std::vector<RECT> IntersectAll(const std::vector<RECT>& rects, const RECT& with) {
  std::vector<RECT> out;
  for (const RECT& r : rects) {
    RECT i = Intersect(r, with);
    if (!Empty(i)) out.push_back(i);
  }
  return out;
}

// Each rectangle that meets the cut breaks into at most four pieces that do not overlap:
// full-width strips above and below, then the sides between them. Cutting (3, 3, 6, 6) from (0, 0,
// 10, 10) leaves (0, 0, 10, 3), (0, 6, 10, 10), (0, 3, 3, 6) and (6, 3, 10, 6).
std::vector<RECT> Subtract(const std::vector<RECT>& rects, const RECT& cut) {
  std::vector<RECT> out;
  for (const RECT& r : rects) {
    RECT i = Intersect(r, cut);
    if (Empty(i)) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back({r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back({r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back({r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back({i.right, i.top, r.right, i.bottom});
  }
  return out;
}

// The callers hold the DC's mutex while they build a canvas, because its state is read here; the
// target's own mutex is taken after it. Keep that order in new code.
Canvas::Canvas(Dc& dc, const Canvas* other) {
  RECT base;
  POINT device{0, 0};  // device coordinates to target coordinates
  if (dc.surface) {
    // The canvas holds its own reference, so the target and the mutex inside it last until the
    // destructor has unlocked.
    surfaceRef_ = dc.surface;
    surface_ = surfaceRef_.get();
    width_ = surface_->width;
    height_ = surface_->height;
    lock_ = &surface_->mutex;
    // The window's clip may reach past the surface. Cutting it to the surface keeps Each from
    // handing out coordinates beyond the pixels.
    base = Intersect(dc.surfaceClip, RECT{0, 0, width_, height_});
    device = dc.surfaceOrigin;
  } else {
    // A memory DC with no bitmap selected draws on the shared stock bitmap.
    bitmapRef_ = dc.state.bitmapObj ? dc.state.bitmapObj : StockBitmap();
    bitmap_ = bitmapRef_.get();
    width_ = bitmap_->width;
    height_ = bitmap_->height;
    lock_ = &bitmap_->mutex;
    base = RECT{0, 0, width_, height_};
  }
  // Locking the same mutex twice in one thread would hang, so a canvas on the same target relies
  // on the lock of the other one, which must live longer.
  if (other == nullptr || other->Lock() != lock_) {
    lock_->lock();
    owns_ = true;
  }
  offX_ = device.x + dc.state.viewport.x;
  offY_ = device.y + dc.state.viewport.y;
  if (dc.state.clip) {
    // The rectangle is a copy: the DC keeps its clip in device coordinates while the canvas gets
    // target coordinates. If none survives, clip_ stays empty and nothing is drawn.
    for (RECT r : *dc.state.clip) {
      r.left += device.x;
      r.right += device.x;
      r.top += device.y;
      r.bottom += device.y;
      RECT i = Intersect(r, base);
      if (!Empty(i)) clip_.push_back(i);
    }
  } else if (!Empty(base)) {
    clip_.push_back(base);
  }
}

Canvas::~Canvas() {
  // A canvas that borrowed the lock leaves it to its owner.
  if (owns_) lock_->unlock();
}

bool Canvas::Visible(int x, int y) const {
  for (const RECT& c : clip_)
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
  return false;
}

const Brush* SelectedBrush(const DcState& state) { return state.brushObj.get(); }

bool BrushColor(const Brush& brush, const DcState& state, int x, int y, uint32_t* rgb) {
  // This brush has no colour of its own here; it takes the DC's at drawing time, so
  // SetDCBrushColor affects a brush already selected.
  if (brush.dcBrush) {
    *rgb = RgbOf(state.dcBrush);
    return true;
  }
  switch (brush.style) {
    case BS_NULL: return false;
    case BS_HATCHED: {
      // Hatches repeat every 8 pixels from the target's origin, so neighbouring shapes line up.
      // The mask also works for negative values: -1 & 7 is 7.
      const int px = x & 7, py = y & 7;
      bool on = false;
      switch (brush.hatch) {
        case HS_HORIZONTAL: on = py == 0; break;
        case HS_VERTICAL: on = px == 0; break;
        case HS_FDIAGONAL: on = px == py; break;
        case HS_BDIAGONAL: on = px == 7 - py; break;
        case HS_CROSS: on = px == 0 || py == 0; break;
        default: on = px == py || px == 7 - py; break;
      }
      if (on) {
        *rgb = RgbOf(brush.color);
        return true;
      }
      // Between the lines a transparent background paints nothing, which the caller sees as false.
      if (state.bkMode == TRANSPARENT) return false;
      *rgb = RgbOf(state.background);
      return true;
    }
    case BS_PATTERN: {
      Bitmap& p = *brush.pattern;
      if (p.width <= 0 || p.height <= 0) return false;
      // The remainder of a negative number is negative in C++, so the size is added and the
      // remainder taken again: for width 8, x = -1 gives 7.
      const int bx = ((x % p.width) + p.width) % p.width, by = ((y % p.height) + p.height) % p.height;
      // A one-bit pattern carries no colours: set bits take the DC's background and clear bits its
      // text colour.
      if (p.bpp == 1) {
        *rgb = p.Index(bx, by) ? RgbOf(state.background) : RgbOf(state.text);
      } else {
        *rgb = p.Get(bx, by);
      }
      return true;
    }
    default: *rgb = RgbOf(brush.color); return true;
  }
}

namespace {

// Each default is stored as a handle, which SelectObject later returns, and as the object, which
// drawing uses. The two must change together. The bitmap stays null, which stands for the stock
// bitmap.
std::shared_ptr<Dc> NewDc() {
  auto dc = std::make_shared<Dc>();
  DcState& s = dc->state;
  s.pen = Stock(BLACK_PEN);
  s.penObj = LookupAs<Pen>(s.pen, Kind::Pen);
  s.brush = Stock(WHITE_BRUSH);
  s.brushObj = LookupAs<Brush>(s.brush, Kind::Brush);
  s.font = Stock(SYSTEM_FONT);
  s.fontObj = LookupAs<Font>(s.font, Kind::Font);
  s.palette = Stock(DEFAULT_PALETTE);
  s.paletteObj = LookupAs<Palette>(s.palette, Kind::Palette);
  return dc;
}

}  // namespace

HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, const RECT& clip,
                    HWND window) {
  if (!surface) return nullptr;
  auto dc = NewDc();
  dc->surface = std::move(surface);
  dc->surfaceOrigin = origin;
  dc->surfaceClip = clip;
  dc->window = window;
  return static_cast<HDC>(Insert(dc));
}

HWND WindowOfDC(HDC handle) {
  auto dc = LookupAs<Dc>(handle, Kind::Dc);
  return dc ? dc->window : nullptr;
}

bool ReleaseSurfaceDC(HDC handle) {
  auto dc = LookupAs<Dc>(handle, Kind::Dc);
  // Memory DCs are refused here, so a caller cannot remove one by releasing it as a window DC.
  if (!dc || !dc->surface) return false;
  return Remove(handle) != nullptr;
}

}  // namespace winplat::gdi

using namespace winplat::gdi;

HDC CreateCompatibleDC(HDC other) {
  // The other DC is only checked for existence; nothing of it enters the new one.
  if (other != nullptr && !LookupDc(other)) return nullptr;
  auto dc = NewDc();
  return static_cast<HDC>(Insert(dc));
}

BOOL DeleteDC(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  {
    std::lock_guard lock(dc->mutex);
    if (dc->state.bitmapObj) {
      std::lock_guard bits(dc->state.bitmapObj->mutex);
      // Clearing the mark lets the bitmap be selected into another DC after this one is gone.
      dc->state.bitmapObj->selectedIn = nullptr;
    }
  }
  Remove(handle);
  return TRUE;
}

int SaveDC(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  std::lock_guard lock(dc->mutex);
  dc->saved.push_back(dc->state);
  // The level returned is the stack depth after the push, so the first save gives 1.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  std::lock_guard lock(dc->mutex);
  const int depth = static_cast<int>(dc->saved.size());
  // Negative values count back from the newest save: at depth 3, -1 gives level 3 and -2 gives
  // level 2. Zero fails the range test below.
  const int level = saved < 0 ? depth + 1 + saved : saved;
  if (level < 1 || level > depth) return FALSE;
  auto oldBitmap = dc->state.bitmapObj;
  dc->state = dc->saved[static_cast<size_t>(level - 1)];
  // The restored level is dropped together with all above it: restoring level 2 of 3 leaves one
  // save.
  dc->saved.resize(static_cast<size_t>(level - 1));
  // The selectedIn marks must follow the bitmap swap, or the old bitmap would stay barred from
  // other DCs.
  if (oldBitmap != dc->state.bitmapObj) {
    if (oldBitmap) {
      std::lock_guard bits(oldBitmap->mutex);
      oldBitmap->selectedIn = nullptr;
    }
    if (dc->state.bitmapObj && !dc->state.bitmapObj->stock) {
      std::lock_guard bits(dc->state.bitmapObj->mutex);
      dc->state.bitmapObj->selectedIn = handle;
    }
  }
  return TRUE;
}

// The kind of the object decides which slot changes. The handle it replaces is returned so that
// the caller can select it back later.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto dc = LookupDc(handle);
  if (!dc) return nullptr;
  auto found = Lookup(object);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard lock(dc->mutex);
  DcState& s = dc->state;
  HGDIOBJ previous = nullptr;
  switch (found->kind) {
    case Kind::Pen:
      previous = s.pen;
      s.pen = object;
      s.penObj = std::static_pointer_cast<Pen>(found);
      return previous;
    case Kind::Brush:
      previous = s.brush;
      s.brush = object;
      s.brushObj = std::static_pointer_cast<Brush>(found);
      return previous;
    case Kind::Font:
      previous = s.font;
      s.font = object;
      s.fontObj = std::static_pointer_cast<Font>(found);
      return previous;
    case Kind::Bitmap: {
      // A window DC draws on its surface and cannot take a bitmap.
      if (dc->surface) return nullptr;
      auto bitmap = std::static_pointer_cast<Bitmap>(found);
      {
        std::lock_guard bits(bitmap->mutex);
        // A bitmap may be in one DC at a time, though selecting it again into the same DC is
        // allowed. Stock bitmaps are never marked, so many DCs can share them.
        if (bitmap->selectedIn != nullptr && bitmap->selectedIn != handle) return nullptr;
        bitmap->selectedIn = bitmap->stock ? nullptr : handle;
      }
      // Without the comparison, selecting the same bitmap again would clear the mark just set. The
      // first bitmap lock has ended by now, so two are not held at once.
      if (s.bitmapObj && s.bitmapObj != bitmap) {
        std::lock_guard bits(s.bitmapObj->mutex);
        s.bitmapObj->selectedIn = nullptr;
      }
      previous = s.bitmap ? s.bitmap : StockBitmapHandle();
      s.bitmap = object;
      s.bitmapObj = bitmap;
      return previous;
    }
    case Kind::Region: {
      auto& region = static_cast<Region&>(*found);
      // A region is copied into the clip, not held, and the return value is its complexity instead
      // of a previous handle.
      s.clip = region.rects;
      return reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(
          region.rects.empty() ? NULLREGION : region.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION));
    }
    default: SetLastError(ERROR_INVALID_HANDLE); return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  auto dc = LookupDc(handle);
  if (!dc) return nullptr;
  std::lock_guard lock(dc->mutex);
  switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_PAL: return dc->state.palette;
    // The null slot is reported as the stock bitmap's handle, in line with what SelectObject
    // returns.
    case OBJ_BITMAP: return dc->state.bitmap ? dc->state.bitmap : StockBitmapHandle();
    default: return nullptr;
  }
}

// Makes a setter that returns the old value and a getter, both under the DC's lock. The value is
// stored unchecked; bad is the result for an unknown handle.
#define DC_FIELD(Get, Set, Type, field, bad)          \
  Type Set(HDC handle, Type value) {                  \
    auto dc = LookupDc(handle);                       \
    if (!dc) return bad;                              \
    std::lock_guard lock(dc->mutex);                  \
    Type previous = dc->state.field;                  \
    dc->state.field = value;                          \
    return previous;                                  \
  }                                                   \
  Type Get(HDC handle) {                              \
    auto dc = LookupDc(handle);                       \
    if (!dc) return bad;                              \
    std::lock_guard lock(dc->mutex);                  \
    return dc->state.field;                           \
  }

DC_FIELD(GetBkColor, SetBkColor, COLORREF, background, CLR_INVALID)
DC_FIELD(GetTextColor, SetTextColor, COLORREF, text, CLR_INVALID)
DC_FIELD(GetTextAlign, SetTextAlign, UINT, align, 0xFFFFFFFF)
#undef DC_FIELD

int SetBkMode(HDC handle, int mode) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  // The mode is checked before the lock is taken, so a bad value leaves the DC untouched.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(dc->mutex);
  return std::exchange(dc->state.bkMode, mode);
}

int GetBkMode(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  std::lock_guard lock(dc->mutex);
  return dc->state.bkMode;
}

int SetStretchBltMode(HDC handle, int mode) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  // The range test relies on the stretch modes being consecutive numbers from BLACKONWHITE to
  // HALFTONE.
  if (mode < BLACKONWHITE || mode > HALFTONE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(dc->mutex);
  return std::exchange(dc->state.stretchMode, mode);
}

int GetStretchBltMode(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  std::lock_guard lock(dc->mutex);
  return dc->state.stretchMode;
}

COLORREF SetDCBrushColor(HDC handle, COLORREF color) {
  auto dc = LookupDc(handle);
  if (!dc) return CLR_INVALID;
  std::lock_guard lock(dc->mutex);
  return std::exchange(dc->state.dcBrush, color);
}

COLORREF SetDCPenColor(HDC handle, COLORREF color) {
  auto dc = LookupDc(handle);
  if (!dc) return CLR_INVALID;
  std::lock_guard lock(dc->mutex);
  return std::exchange(dc->state.dcPen, color);
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  std::lock_guard lock(dc->mutex);
  // The old origin is handed out before the new one overwrites it.
  if (previous) *previous = dc->state.viewport;
  dc->state.viewport = POINT{x, y};
  return TRUE;
}

BOOL GetViewportOrgEx(HDC handle, LPPOINT origin) {
  auto dc = LookupDc(handle);
  if (!dc || origin == nullptr) return FALSE;
  std::lock_guard lock(dc->mutex);
  *origin = dc->state.viewport;
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, LPPOINT previous) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  std::lock_guard lock(dc->mutex);
  if (previous) *previous = dc->state.viewport;
  // Offsets add up over calls, while SetViewportOrgEx replaces the origin.
  dc->state.viewport.x += dx;
  dc->state.viewport.y += dy;
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  std::lock_guard lock(dc->mutex);
  // The screen size and 32 bits hold for a memory DC with no bitmap selected; a surface replaces
  // the size, a bitmap the depth as well.
  int width = kScreenWidth, height = kScreenHeight, bpp = 32;
  if (dc->surface) {
    width = dc->surface->width;
    height = dc->surface->height;
  } else if (dc->state.bitmapObj) {
    width = dc->state.bitmapObj->width;
    height = dc->state.bitmapObj->height;
    bpp = dc->state.bitmapObj->bpp;
  }
  switch (index) {
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return 0;
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}
