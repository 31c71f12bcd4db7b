// Device contexts and the canvas a drawing call writes through. Internal to winplat.
#pragma once

#include "core/rect.h"
#include "gdi/objects.h"
#include "gdi/surface.h"

#include <algorithm>
#include <optional>

namespace winplat::gdi {

struct DcState {
  POINT viewport{0, 0};
  std::optional<std::vector<RECT>> clip;  // device coordinates; none: the whole DC
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr, palette = nullptr;
  std::shared_ptr<Pen> penObj;
  std::shared_ptr<Brush> brushObj;
  std::shared_ptr<Font> fontObj;
  std::shared_ptr<Bitmap> bitmapObj;
  std::shared_ptr<Palette> paletteObj;
  COLORREF text = 0;
  COLORREF background = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT align = 0;
  int stretchMode = BLACKONWHITE;
  POINT position{0, 0};
  COLORREF dcBrush = 0xFFFFFF;
  COLORREF dcPen = 0;
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  std::shared_ptr<Surface> surface;  // a window DC; else a memory DC on state.bitmapObj
  POINT surfaceOrigin{0, 0};
  RECT surfaceClip{0, 0, 0, 0};
  HWND window = nullptr;
  DcState state;
  std::vector<DcState> saved;
  std::mutex mutex;  // one call at a time on a DC
};

std::shared_ptr<Dc> LookupDc(HDC dc);  // sets ERROR_INVALID_HANDLE when unknown

// Where a call draws: the pixels of a surface or a bitmap, the offset from logical to target
// coordinates and the clip rectangles in target coordinates.
class Canvas {
 public:
  // Locks the target; `other` is a second canvas the same call already holds (a blit between
  // two DCs of one target locks it once).
  explicit Canvas(Dc& dc, const Canvas* other = nullptr);
  Canvas(const Canvas&) = delete;
  ~Canvas();
  bool Mono() const { return bitmap_ && bitmap_->bpp == 1; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t Get(int x, int y) const {  // target coordinates, inside the target
    return surface_ ? surface_->Row(y)[x] : bitmap_->Get(x, y);
  }
  void Set(int x, int y, uint32_t rgb) {
    if (surface_) surface_->Row(y)[x] = rgb; else bitmap_->Set(x, y, rgb);
  }
  bool Visible(int x, int y) const;
  // Logical to target.
  int X(int x) const { return x + offX_; }
  int Y(int y) const { return y + offY_; }
  const std::vector<RECT>& Clip() const { return clip_; }
  // Fills the rectangle (target coordinates) clipped, with fn(x, y) giving the colour.
  template <class F>
  void Each(const RECT& r, F&& fn) {
    for (const RECT& c : clip_) {
      const LONG l = std::max(r.left, c.left), t = std::max(r.top, c.top);
      const LONG rr = std::min(r.right, c.right), b = std::min(r.bottom, c.bottom);
      for (LONG y = t; y < b; ++y)
        for (LONG x = l; x < rr; ++x) fn(static_cast<int>(x), static_cast<int>(y));
    }
  }
  std::mutex* Lock() const { return lock_; }
  const Bitmap* TargetBitmap() const { return bitmap_; }
  const void* Target() const { return surface_ ? static_cast<const void*>(surface_) : bitmap_; }

 private:
  Surface* surface_ = nullptr;
  Bitmap* bitmap_ = nullptr;
  std::shared_ptr<Bitmap> bitmapRef_;
  std::shared_ptr<Surface> surfaceRef_;
  std::mutex* lock_ = nullptr;
  bool owns_ = false;
  int width_ = 0, height_ = 0;
  int offX_ = 0, offY_ = 0;
  std::vector<RECT> clip_;
};

// The brush colour at a target pixel (solid, hatched or pattern); false for a null brush.
bool BrushColor(const Brush& brush, const DcState& state, int x, int y, uint32_t* rgb);
const Brush* SelectedBrush(const DcState& state);

// Rectangle helpers.
using winplat::Empty;
using winplat::Intersect;
inline void OffsetRectBy(RECT& r, LONG dx, LONG dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}
std::vector<RECT> Subtract(const std::vector<RECT>& rects, const RECT& cut);
std::vector<RECT> IntersectAll(const std::vector<RECT>& rects, const RECT& with);

}  // namespace winplat::gdi
