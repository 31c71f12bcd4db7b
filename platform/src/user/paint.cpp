// Invalidation, WM_PAINT and the DCs of windows on their top-level window's surface, and
// windows as pictures.
#include "gdi/surface.h"
#include "user/geometry.h"
#include "user/user_state.h"

#include <winplat/errors.h>

#include <algorithm>

namespace winplat::user {
namespace {

// The bounding box of both, which may cover ground in neither. Empty rectangles are skipped, since
// a cleared one at 0,0 would stretch the result: with {50,50,60,60} it gives just that, not
// {0,0,60,60}.
RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// `rect` in the window's client coordinates; children under it are invalidated too.
void InvalidateTree(const Locked& locked, Window& window, const RECT& rect, bool erase) {
  const RECT& c = window.clientRect;
  // Clip to the client area, which also ends the recursion for children the rectangle misses. In a
  // client area of 200 by 100, {50,20,300,80} becomes {50,20,200,80}; a child whose client starts
  // at 60,10 receives {-10,10,140,70} and clips it in turn.
  RECT area = Intersect(rect, RECT{0, 0, c.right - c.left, c.bottom - c.top});
  if (Empty(area)) return;
  window.updateRect = Union(window.updateRect, area);
  // Erase requests add up: a later call without erase doesn't cancel an earlier one.
  window.updateErase |= erase;
  for (auto& child : window.children) {
    // The child's client origin in this window's client coordinates.
    RECT inChild = Offset(area, -child->clientRect.left, -child->clientRect.top);
    InvalidateTree(locked, *child, inChild, erase);
    RECT frame = Offset(child->windowRect, 0, 0);
    // Tested against the child's whole window rectangle, as its border can be hit while its client
    // area is not.
    if (!Empty(Intersect(area, frame))) child->updateFrame = true;
  }
}

// True for the filter window itself and its descendants, found by walking up the parents; a null
// filter accepts every window.
bool Matches(const Locked&, const std::shared_ptr<Window>& window, HWND filter) {
  if (!filter) return true;
  for (auto w = window; w; w = w->parent.lock())
    if (w->hwnd == filter) return true;
  return false;
}

// Searches depth first with the parent before its children, so a parent paints first and its
// children draw over it. A hidden or dying window rules out its whole subtree, while one that
// merely fails the filter is still searched below.
HWND FirstNeedingPaint(const Locked& locked, const std::shared_ptr<Window>& window, HWND filter) {
  if (window->destroying || !(window->style & WS_VISIBLE)) return nullptr;
  if ((!Empty(window->updateRect) || window->updateFrame) && Matches(locked, window, filter))
    return window->hwnd;
  for (auto& child : window->children)
    if (HWND h = FirstNeedingPaint(locked, child, filter)) return h;
  return nullptr;
}

// The surface, the client or window origin in it and the visible part, for a DC.
struct Placement {
  std::shared_ptr<gdi::Surface> surface;
  POINT origin{};
  RECT clip{};
};

// Windows draw on the surface of their top-level window, so screen positions are made relative to
// its top left corner: a client area at 130,150 in a window at 100,100 gets origin 30,50. With
// whole set, the frame is included. False means there is no surface to draw on.
bool Place(const Locked& locked, const std::shared_ptr<Window>& window, bool whole,
           Placement& out) {
  auto top = TopLevelOf(locked, window);
  if (!top->surface) return false;
  const RECT topRect = ScreenWindowRect(locked, *top);
  RECT area = whole ? ScreenWindowRect(locked, *window) : ScreenClientRect(locked, *window);
  out.surface = top->surface;
  out.origin = POINT{area.left - topRect.left, area.top - topRect.top};
  RECT visible = area;
  // Each ancestor's client area cuts the visible part further, so a child scrolled partly out of
  // its parent cannot draw over the parent's frame.
  for (auto p = window->parent.lock(); p; p = p->parent.lock())
    visible = Intersect(visible, ScreenClientRect(locked, *p));
  visible = Intersect(visible, topRect);
  out.clip = Offset(visible, -topRect.left, -topRect.top);
  return true;
}

void CopyInto(gdi::Surface& to, POINT at, gdi::Surface& from, const RECT& source) {
  // Only the source is locked, so the target must be a surface no other thread can reach yet, like
  // the new picture in CaptureWindow.
  std::lock_guard lock(from.mutex);
  for (LONG y = source.top; y < source.bottom; ++y) {
    // Pixels outside either surface are skipped one by one, so a surface smaller than its window's
    // rectangle leaves the rest of the picture untouched.
    if (y < 0 || y >= from.height) continue;
    const LONG ty = at.y + (y - source.top);
    if (ty < 0 || ty >= to.height) continue;
    for (LONG x = source.left; x < source.right; ++x) {
      if (x < 0 || x >= from.width) continue;
      const LONG tx = at.x + (x - source.left);
      if (tx < 0 || tx >= to.width) continue;
      to.Row(static_cast<int>(ty))[tx] = from.Row(static_cast<int>(y))[x];
    }
  }
}

}  // namespace

// Goes through the queue's top-level windows in order and skips those that are already gone. The
// result is a handle; the update state stays as it is until the window paints.
HWND WindowNeedingPaint(const Locked& locked, ThreadQueue& queue, HWND filter) {
  for (auto& weak : queue.topLevels)
    if (auto top = weak.lock())
      if (HWND h = FirstNeedingPaint(locked, top, filter)) return h;
  return nullptr;
}

std::shared_ptr<gdi::Surface> CaptureWindow(HWND hwnd) {
  std::vector<std::pair<std::shared_ptr<Window>, RECT>> layers;
  RECT target;
  {
    Locked locked;
    auto window = FindWindowObject(locked, hwnd);
    // An unknown window gives a picture of size 0 by 0, while a real window gives at least 1 by 1.
    if (!window) return std::make_shared<gdi::Surface>(0, 0);
    target = ScreenWindowRect(locked, *window);
    auto top = TopLevelOf(locked, window);
    layers.emplace_back(top, ScreenWindowRect(locked, *top));
    auto& z = State(locked).zOrder;
    // Walked backwards, because later layers are copied over earlier ones and the front of the
    // list has to end up on top. Owned windows such as popups are included where they overlap the
    // target.
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
      auto p = it->lock();
      if (!p || p == top || !(p->style & WS_VISIBLE) || !OwnedBy(locked, *p, top)) continue;
      RECT r = ScreenWindowRect(locked, *p);
      if (!Empty(Intersect(r, target))) layers.emplace_back(p, r);
    }
  }
  auto picture = std::make_shared<gdi::Surface>(std::max<LONG>(1, target.right - target.left),
                                                std::max<LONG>(1, target.bottom - target.top));
  for (auto& [layer, rect] : layers) {
    std::shared_ptr<gdi::Surface> surface;
    {
      Locked locked;
      // The surface is fetched under the lock, but the copying runs without it, so a large capture
      // doesn't hold up the other windows. The shared pointer keeps the surface alive meanwhile.
      surface = layer->surface;
    }
    if (!surface) continue;
    RECT part = Intersect(rect, target);
    // The overlap in two coordinate systems: with a layer at x = 100 and a target at x = 120,
    // column 20 of the layer goes to column 0 of the picture.
    CopyInto(*picture, POINT{part.left - target.left, part.top - target.top}, *surface,
             Offset(part, -rect.left, -rect.top));
  }
  return picture;
}

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Locked locked;
  std::vector<std::shared_ptr<Window>> targets;
  // A null window means every top-level window. A rectangle is then ignored, since it would have
  // no common origin.
  if (!hwnd) {
    for (auto& w : State(locked).zOrder)
      if (auto p = w.lock()) targets.push_back(p);
  } else {
    auto window = LiveWindow(locked, hwnd);
    if (!window) return FALSE;
    targets.push_back(window);
  }
  for (auto& window : targets) {
    const RECT& c = window->clientRect;
    RECT area = rect && hwnd ? *rect : RECT{0, 0, c.right - c.left, c.bottom - c.top};
    InvalidateTree(locked, *window, area, erase != FALSE);
    if (!rect) window->updateFrame = window->updateFrame || !hwnd;
    // No WM_PAINT is posted here. The queue is just told that painting is due, so repeated calls
    // merge into one update area.
    if (auto queue = window->queue.lock()) Signal(locked, *queue, QS_PAINT);
  }
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window) return FALSE;
  if (!rect) {
    window->updateRect = RECT{};
    window->updateErase = false;
  } else {
    RECT& u = window->updateRect;
    // A rectangle validates the update area only when it covers it.
    if (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom)
      u = RECT{};
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  bool empty;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return FALSE;
    if (rect) *rect = window->updateRect;
    // Looking doesn't validate: the update area stays until BeginPaint or ValidateRect clears it.
    // FALSE means either nothing to paint or a bad handle.
    empty = Empty(window->updateRect);
  }
  (void)erase;
  return empty ? FALSE : TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void*, UINT flags) {
  if (flags & RDW_INVALIDATE) {
    if (!InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE)) return FALSE;
    if (flags & RDW_FRAME) {
      Locked locked;
      if (auto window = FindWindowObject(locked, hwnd)) {
        window->updateFrame = true;
        if (auto queue = window->queue.lock()) Signal(locked, *queue, QS_PAINT);
      }
    }
  }
  // Runs after the invalidation and before the update, so an area validated in the same call is
  // not painted by the update below.
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  for (int guard = 0; guard < 256; ++guard) {
    HWND next = nullptr;
    {
      Locked locked;
      auto window = LiveWindow(locked, hwnd);
      if (!window) return FALSE;
      // Searched afresh on each round, since painting one window may invalidate, hide or destroy
      // others.
      next = FirstNeedingPaint(locked, window, nullptr);
    }
    if (!next) return TRUE;
    // Sent without the lock, as the window procedure can run for long and calls back into these
    // functions.
    SendMessageW(next, WM_PAINT, 0, 0);
    Locked locked;
    if (auto w = FindWindowObject(locked, next);
        w && next == FirstNeedingPaint(locked, w, nullptr)) {
      // A procedure that does not validate would repaint for ever; Windows leaves it to the
      // queue, so leave it there too.
      return TRUE;
    }
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  RECT update;
  bool erase, frame, minimized;
  Placement place;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return nullptr;
    update = window->updateRect;
    erase = window->updateErase;
    frame = window->updateFrame;
    minimized = window->minimized;
    // Cleared before a message is sent, so whatever gets invalidated during painting counts for
    // the next WM_PAINT instead of being lost.
    window->updateRect = RECT{};
    window->updateErase = false;
    window->updateFrame = false;
    if (!Place(locked, window, false, place)) return nullptr;
    RECT updateOnSurface = Offset(update, place.origin.x, place.origin.y);
    // Drawing is limited to the part that is both visible and out of date. With origin 30,50, an
    // update area of {0,0,40,20} becomes {30,50,70,70} on the surface.
    place.clip = Intersect(place.clip, updateOnSurface);
  }
  // Outside the lock, and before the client DC is created, so the frame is drawn ahead of the
  // content.
  if (frame) SendMessageW(hwnd, WM_NCPAINT, 1, 0);
  HDC dc = gdi::CreateSurfaceDC(place.surface, place.origin, place.clip, hwnd);
  paint->hdc = dc;
  paint->rcPaint = update;
  paint->fErase = TRUE;
  if (erase && dc) {
    LRESULT erased = SendMessageW(hwnd, minimized ? WM_ICONERASEBKGND : WM_ERASEBKGND,
                                  reinterpret_cast<WPARAM>(dc), 0);
    // A zero result means the procedure left the background alone, and fErase then tells the
    // painting code to fill it.
    paint->fErase = erased ? FALSE : TRUE;
  } else {
    paint->fErase = FALSE;
  }
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) gdi::ReleaseSurfaceDC(paint->hdc);
  return TRUE;
}

namespace {

HDC DcOf(HWND hwnd, bool whole) {
  if (!hwnd) {
    // The screen DC is backed by a shared surface of one pixel. It serves for measuring text, as
    // MeasureMenu does, and its clip keeps drawing to that pixel. The surface is kept for the life
    // of the process.
    static auto* screen = new std::shared_ptr<gdi::Surface>(std::make_shared<gdi::Surface>(1, 1));
    return gdi::CreateSurfaceDC(*screen, POINT{0, 0}, RECT{0, 0, 1, 1}, nullptr);
  }
  Placement place;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window || !Place(locked, window, whole, place)) return nullptr;
  }
  return gdi::CreateSurfaceDC(place.surface, place.origin, place.clip, hwnd);
}

}  // namespace

HDC GetDC(HWND hwnd) { return DcOf(hwnd, false); }
HDC GetWindowDC(HWND hwnd) { return DcOf(hwnd, true); }

int ReleaseDC(HWND, HDC hdc) { return gdi::ReleaseSurfaceDC(hdc) ? 1 : 0; }

HWND WindowFromDC(HDC hdc) { return gdi::WindowOfDC(hdc); }
