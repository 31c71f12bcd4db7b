// Rectangular regions and the clipping of a DC.
#include "gdi/dc.h"

#include <winplat/kernel.h>

using namespace winplat::gdi;

namespace {

// The answer depends on the number of rectangles, not the shape: two that together form one
// rectangle still count as complex.
int Complexity(const std::vector<RECT>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The first rectangle seeds the box, so the zero start value does not pull it towards the origin.
// An empty list gives an all-zero box.
RECT Box(const std::vector<RECT>& rects) {
  RECT box{0, 0, 0, 0};
  bool first = true;
  for (const RECT& r : rects) {
    if (first) box = r;
    else box = RECT{std::min(box.left, r.left), std::min(box.top, r.top),
                    std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
    first = false;
  }
  return box;
}

RECT Normal(int l, int t, int r, int b) {
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The DC's clip in device coordinates, the whole DC when none is set.
std::vector<RECT> CurrentClip(Dc& dc) {
  if (dc.state.clip) return *dc.state.clip;
  if (dc.surface) {
    RECT r = dc.surfaceClip;
    // surfaceClip is in surface coordinates; taking the origin off gives device coordinates, the
    // reverse of what Canvas adds.
    OffsetRectBy(r, -dc.surfaceOrigin.x, -dc.surfaceOrigin.y);
    return {r};
  }
  auto b = dc.state.bitmapObj ? dc.state.bitmapObj : StockBitmap();
  return {RECT{0, 0, b->width, b->height}};
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<Region>();
  RECT r = Normal(left, top, right, bottom);
  // An empty region is kept as an empty list, which Complexity reports as NULLREGION.
  if (!Empty(r)) region->rects.push_back(r);
  return static_cast<HRGN>(Insert(region));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (rect == nullptr) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
  auto dest = LookupAs<Region>(destination, Kind::Region);
  auto ra = LookupAs<Region>(a, Kind::Region);
  // RGN_COPY does not use b, so b may be null or unknown in that mode.
  auto rb = mode == RGN_COPY ? ra : LookupAs<Region>(b, Kind::Region);
  if (!dest || !ra || !rb) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  // The result is built apart from the operands, so the destination may also be a or b. On a bad
  // mode it keeps its old rectangles.
  std::vector<RECT> out;
  switch (mode) {
    case RGN_COPY: out = ra->rects; break;
    case RGN_AND:
      for (const RECT& r : rb->rects) {
        auto part = IntersectAll(ra->rects, r);
        out.insert(out.end(), part.begin(), part.end());
      }
      break;
    case RGN_DIFF:
      out = ra->rects;
      // Each cut works on what the cuts before it left over.
      for (const RECT& r : rb->rects) out = Subtract(out, r);
      break;
    case RGN_OR:
    case RGN_XOR: {
      // B is cut out of A first so that the joined lists do not overlap. With A spanning 0 to 10
      // and B 5 to 15, OR gives 0 to 5 and 5 to 15, while XOR gives 0 to 5 and 10 to 15.
      std::vector<RECT> onlyA = ra->rects;
      for (const RECT& r : rb->rects) onlyA = Subtract(onlyA, r);
      std::vector<RECT> onlyB = rb->rects;
      if (mode == RGN_XOR)
        for (const RECT& r : ra->rects) onlyB = Subtract(onlyB, r);
      out = onlyA;
      out.insert(out.end(), onlyB.begin(), onlyB.end());
      if (mode == RGN_XOR) break;
      break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return ERROR;
  }
  dest->rects = std::move(out);
  return Complexity(dest->rects);
}

int GetRgnBox(HRGN region, LPRECT box) {
  auto r = LookupAs<Region>(region, Kind::Region);
  if (!r || box == nullptr) return ERROR;
  *box = Box(r->rects);
  return Complexity(r->rects);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = LookupAs<Region>(region, Kind::Region);
  if (!r) return FALSE;
  // Right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10.
  for (const RECT& c : r->rects)
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return TRUE;
  return FALSE;
}

int SelectClipRgn(HDC handle, HRGN region) {
  auto dc = LookupDc(handle);
  if (!dc) return ERROR;
  if (region == nullptr) {
    std::lock_guard lock(dc->mutex);
    dc->state.clip.reset();
    return SIMPLEREGION;
  }
  auto r = LookupAs<Region>(region, Kind::Region);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  std::lock_guard lock(dc->mutex);
  // The rectangles are copied, so later changes to the region do not reach the DC. They are taken
  // as device coordinates, without the viewport offset.
  dc->state.clip = r->rects;
  return Complexity(r->rects);
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDc(handle);
  if (!dc) return ERROR;
  std::lock_guard lock(dc->mutex);
  RECT r = Normal(left, top, right, bottom);
  OffsetRectBy(r, dc->state.viewport.x, dc->state.viewport.y);
  // Without a clip the whole DC is the starting point. An empty result is still a set clip and
  // hides everything, unlike no clip at all.
  dc->state.clip = IntersectAll(CurrentClip(*dc), r);
  return Complexity(*dc->state.clip);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDc(handle);
  if (!dc) return ERROR;
  std::lock_guard lock(dc->mutex);
  RECT r = Normal(left, top, right, bottom);
  OffsetRectBy(r, dc->state.viewport.x, dc->state.viewport.y);
  dc->state.clip = Subtract(CurrentClip(*dc), r);
  return Complexity(*dc->state.clip);
}

int GetClipBox(HDC handle, LPRECT box) {
  auto dc = LookupDc(handle);
  if (!dc || box == nullptr) return ERROR;
  std::lock_guard lock(dc->mutex);
  std::vector<RECT> clip = CurrentClip(*dc);
  if (dc->state.clip) {  // within the DC as well
    auto whole = dc->state.clip;
    // CurrentClip gives the bounds of the DC only while no clip is set, so the clip is lifted for
    // that call and put back. The DC lock keeps other calls from seeing the gap.
    dc->state.clip.reset();
    std::vector<RECT> all = CurrentClip(*dc);
    dc->state.clip = whole;
    std::vector<RECT> both;
    for (const RECT& a : all) {
      auto part = IntersectAll(clip, a);
      both.insert(both.end(), part.begin(), part.end());
    }
    clip = both;
  }
  *box = Box(clip);
  // The box goes back to logical coordinates, undoing the viewport offset that IntersectClipRect
  // adds.
  OffsetRectBy(*box, -dc->state.viewport.x, -dc->state.viewport.y);
  return Complexity(clip);
}

BOOL PtVisible(HDC handle, int x, int y) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  // Visible tests target coordinates, so the logical point is converted first.
  return canvas.Visible(canvas.X(x), canvas.Y(y)) ? TRUE : FALSE;
}
