// Rectangles, coordinates, SetWindowPos/MoveWindow, ShowWindow and hit testing by geometry.
#include "gdi/surface.h"
#include "user/agent.h"
#include "user/agent_calls.h"
#include "user/geometry.h"
#include "user/user_state.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <algorithm>

namespace winplat::user {

// Rectangles are stored relative to the parent's client area, so the client origins of all
// ancestors add up. With a top-level client area at (108, 131) and a child's at (10, 20) inside
// it, a grandchild's origin is (118, 151). A window without a parent gets (0, 0): its rectangles
// are screen coordinates already.
POINT ParentClientOrigin(const Locked&, const Window& window) {
  POINT origin{0, 0};
  for (auto p = window.parent.lock(); p; p = p->parent.lock()) {
    origin.x += p->clientRect.left;
    origin.y += p->clientRect.top;
  }
  return origin;
}

RECT ScreenWindowRect(const Locked& locked, const Window& window) {
  POINT o = ParentClientOrigin(locked, window);
  RECT r = window.windowRect;
  return RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

// The client rectangle is stored relative to the parent's client area, not to the window's own
// corner, so the same origin applies as for the window rectangle.
RECT ScreenClientRect(const Locked& locked, const Window& window) {
  POINT o = ParentClientOrigin(locked, window);
  RECT r = window.clientRect;
  return RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

bool IsVisibleChain(const Locked&, const Window& window) {
  if (!(window.style & WS_VISIBLE)) return false;
  for (auto p = window.parent.lock(); p; p = p->parent.lock())
    if (!(p->style & WS_VISIBLE)) return false;
  return true;
}

std::shared_ptr<Window> TopLevelAt(const Locked& locked, POINT screen) {
  auto& z = State(locked).zOrder;
  // Topmost windows first, then the rest in z-order.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& w : z) {
      auto p = w.lock();
      // The z-order holds weak pointers, so entries may have expired. Disabled windows are not
      // passed over: they still cover what lies below them, and ResolveInput drops the input
      // instead.
      if (!p || p->destroying || !(p->style & WS_VISIBLE)) continue;
      // Pass 0 keeps the windows with WS_EX_TOPMOST, pass 1 those without, so a topmost window
      // wins even if it stands later in the z-order.
      if (((p->exStyle & WS_EX_TOPMOST) != 0) != (pass == 0)) continue;
      if (Contains(ScreenWindowRect(locked, *p), screen)) return p;
    }
  }
  return nullptr;
}

// Only windows without a parent get a surface here. At an unchanged size the surface and its
// contents stay; otherwise a fresh one replaces it and the earlier drawing is lost, so the window
// has to be painted again. Sides are at least 1, so an empty window rectangle still gives a 1 x 1
// surface.
void ResizeSurface(const Locked&, Window& window) {
  if (window.parent.lock()) return;
  const int w = std::max<LONG>(1, window.windowRect.right - window.windowRect.left);
  const int h = std::max<LONG>(1, window.windowRect.bottom - window.windowRect.top);
  if (window.surface && window.surface->width == w && window.surface->height == h) return;
  window.surface = std::make_shared<gdi::Surface>(w, h, 0xF0F0F0);
}

bool OwnedBy(const Locked&, const Window& window, const std::shared_ptr<Window>& owner) {
  int depth = 0;
  // The depth limit ends the walk should the owner links ever form a loop.
  for (auto o = window.owner.lock(); o && depth < 64; o = o->owner.lock(), ++depth)
    if (o == owner) return true;
  return false;
}

void BringToTop(const Locked& locked, const std::shared_ptr<Window>& window) {
  auto& z = State(locked).zOrder;
  // A window that is not in the z-order is left alone; the code below would otherwise add it.
  if (std::none_of(z.begin(), z.end(), [&](auto& w) { return w.lock() == window; })) return;
  // The window and the windows it owns go to the top together: the owned ones above it, in
  // the order they had among themselves.
  std::vector<std::weak_ptr<Window>> group, rest;
  // For example, with W owning D1 and D2, the order A, D2, B, D1, W becomes D2, D1, W, A, B. Each
  // group keeps its inner order.
  for (auto& w : z) {
    auto p = w.lock();
    if (p && p != window && OwnedBy(locked, *p, window)) group.push_back(w);
    else if (p != window) rest.push_back(w);
  }
  group.push_back(window);
  group.insert(group.end(), rest.begin(), rest.end());
  z = std::move(group);
}

}  // namespace winplat::user

using namespace winplat::user;

BOOL PtInRect(const RECT* rect, POINT point) { return rect && Contains(*rect, point); }

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT to, const RECT* from) {
  if (!to || !from) return FALSE;
  *to = *from;
  return TRUE;
}

// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* rect) { return !rect || Empty(*rect); }

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// Each side moves by the full amount, so the width changes by twice `dx`: 10..20 with dx 3 becomes
// 7..23. Negative amounts shrink the rectangle.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT to, const RECT* a, const RECT* b) {
  if (!to || !a || !b) return FALSE;
  // Worked out in a local first, so `to` may be the same rectangle as `a` or `b`. 0..10 and 5..15
  // give 5..10; 0..5 and 8..12 give the inverted 8..5, which is reported as no overlap with a
  // zeroed result.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (Empty(r)) {
    *to = RECT{};
    return FALSE;
  }
  *to = r;
  return TRUE;
}

BOOL UnionRect(LPRECT to, const RECT* a, const RECT* b) {
  if (!to || !a || !b) return FALSE;
  // An empty rectangle is left out entirely, or its coordinates would stretch the result. If both
  // are empty, `b` is copied and the result is FALSE.
  if (Empty(*a)) {
    *to = *b;
  } else if (Empty(*b)) {
    *to = *a;
  } else {
    *to = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
               std::max(a->bottom, b->bottom)};
  }
  return !Empty(*to);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  // Two null pointers do not count as equal; the result is FALSE.
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window || !rect) return FALSE;
  // The client area is given from its own origin, so left and top are 0. The stored rectangle
  // comes back from WM_NCCALCSIZE and may be inverted when the frame is larger than the window,
  // hence the clamp to zero.
  const RECT& c = window->clientRect;
  *rect = RECT{0, 0, std::max<LONG>(0, c.right - c.left), std::max<LONG>(0, c.bottom - c.top)};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window || !rect) return FALSE;
  *rect = ScreenWindowRect(locked, *window);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window || !point) return FALSE;
  RECT c = ScreenClientRect(locked, *window);
  point->x += c.left;
  point->y += c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window || !point) return FALSE;
  RECT c = ScreenClientRect(locked, *window);
  point->x -= c.left;
  point->y -= c.top;
  return TRUE;
}

// A null window on either side stands for the screen, with origin (0, 0). From a client area at
// (100, 50) to one at (30, 20) each point moves by (70, 30), and the result packs the shift as
// 0x001E0046. An unknown window returns 0 before any point is touched.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  Locked locked;
  POINT a{0, 0}, b{0, 0};
  if (from) {
    auto w = LiveWindow(locked, from);
    if (!w) return 0;
    RECT c = ScreenClientRect(locked, *w);
    a = POINT{c.left, c.top};
  }
  if (to) {
    auto w = LiveWindow(locked, to);
    if (!w) return 0;
    RECT c = ScreenClientRect(locked, *w);
    b = POINT{c.left, c.top};
  }
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // A shift of zero returns 0 just as a failure does, so success leaves a cleared last error
  // behind.
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Goes from a wanted client rectangle to the window rectangle around it. With insets of 8, 31, 8,
// 8 and a menu 20 high, 0,0,200,100 becomes -8,-51,208,108.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT frame = NonClientInsets(style, exStyle);
  rect->left -= frame.left;
  rect->top -= frame.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

// Runs in steps: announce, compute the client area, store, reorder, report, repaint. The lock is
// released for each message, and the window is looked up again afterwards because a handler may
// have destroyed it, in which case the call ends with FALSE.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  bool wasVisible = false;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window || window == State(locked).desktop) return FALSE;
    const RECT& r = window->windowRect;
    // Parts the caller asked to keep are filled in from the present rectangle, so `pos` describes
    // the whole placement for handlers and for the code below.
    if (flags & SWP_NOMOVE) {
      pos.x = r.left;
      pos.y = r.top;
    }
    if (flags & SWP_NOSIZE) {
      pos.cx = r.right - r.left;
      pos.cy = r.bottom - r.top;
    }
    wasVisible = (window->style & WS_VISIBLE) != 0;
  }
  if (!(flags & SWP_NOSENDCHANGING))
    SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  bool moved = false, sized = false;
  // Built after WM_WINDOWPOSCHANGING, so position and size changes made by the handler take
  // effect. Changes to the flags in `pos` do not: later steps read the `flags` argument. A
  // negative size becomes zero.
  RECT calc{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
  {
    Locked locked;
    auto window = FindWindowObject(locked, hwnd);
    if (!window) return FALSE;
    const RECT& r = window->windowRect;
    moved = r.left != calc.left || r.top != calc.top;
    sized = (r.right - r.left) != (calc.right - calc.left) ||
            (r.bottom - r.top) != (calc.bottom - calc.top);
  }
  // SWP_FRAMECHANGED asks for the client area again even at the same place and size, as after a
  // style change that alters the frame.
  if (moved || sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params{};
    // The first rectangle goes in as the new window rectangle and comes back as the client
    // rectangle, both relative to the parent's client area.
    params.rgrc[0] = calc;
    params.lppos = &pos;
    SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    Locked locked;
    auto window = FindWindowObject(locked, hwnd);
    if (!window) return FALSE;
    // Both rectangles are stored under one lock, so no other thread sees a new window rectangle
    // with an old client area.
    window->windowRect = calc;
    window->clientRect = params.rgrc[0];
    ResizeSurface(locked, *window);
  }
  {
    Locked locked;
    auto window = FindWindowObject(locked, hwnd);
    if (!window) return FALSE;
    if (flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (auto parent = window->parent.lock(); parent && !(flags & SWP_NOZORDER)) {
      // Siblings: HWND_TOP first, HWND_BOTTOM last, else after the given sibling.
      auto& siblings = parent->children;
      auto self = std::find(siblings.begin(), siblings.end(), window);
      auto after = FindWindowObject(locked, insertAfter);
      // An `insertAfter` that is the window itself or not one of its siblings leaves the order as
      // it is.
      if (self != siblings.end() && (insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM ||
                                     (after && after->parent.lock() == parent && after != window))) {
        siblings.erase(self);
        if (insertAfter == HWND_TOP) {
          siblings.insert(siblings.begin(), window);
        } else if (insertAfter == HWND_BOTTOM) {
          siblings.push_back(window);
        } else {
          // Searched only after the erase, which shifts the positions. Moving A after C in A, B, C
          // leaves B, C, and inserting behind C gives B, C, A.
          auto at = std::find(siblings.begin(), siblings.end(), after);
          siblings.insert(at == siblings.end() ? at : at + 1, window);
        }
      }
    }
    if (!(flags & SWP_NOZORDER) && !window->parent.lock()) {
      // Topmost windows have no separate list: the style bit alone lets TopLevelAt prefer them.
      // HWND_NOTOPMOST clears it and still moves the window to the front of the z-order.
      if (insertAfter == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
      if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
        BringToTop(locked, window);
    }
  }
  // The report states what really changed: a call that passes the same size without SWP_NOSIZE
  // gets that flag added here.
  pos.flags = flags;
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  const bool nowVisible = IsWindowVisible(hwnd) != FALSE;
  if (!(flags & SWP_NOREDRAW) && (moved || sized || wasVisible != nowVisible ||
                                  (flags & SWP_FRAMECHANGED))) {
    // The parent repaints what the window uncovered or vacated; the desktop, as the parent of
    // top-level windows, is left out.
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    if (parent && parent != GetDesktopWindow()) InvalidateRect(parent, nullptr, TRUE);
    if (nowVisible) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL IsWindowVisible(HWND hwnd) {
  Locked locked;
  auto window = FindWindowObject(locked, hwnd);
  return window && IsVisibleChain(locked, *window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Locked locked;
  auto window = FindWindowObject(locked, hwnd);
  return window && window->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Locked locked;
  auto window = FindWindowObject(locked, hwnd);
  return window && (window->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// The state is read once up front, and what to do is decided from that snapshot, since the
// messages and SetWindowPos calls below change it.
BOOL ShowWindow(HWND hwnd, int command) {
  if (winplat::user::agent::IsOtherProcess(hwnd)) return winplat::user::remote::Show(hwnd, command);
  bool wasVisible, child, minimized, maximized;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return FALSE;
    wasVisible = (window->style & WS_VISIBLE) != 0;
    child = (window->style & WS_CHILD) != 0;
    minimized = window->minimized;
    maximized = (window->style & WS_MAXIMIZE) != 0;
  }
  const bool show = command != SW_HIDE;
  // Children are never activated here, nor are windows shown by commands outside this list, such
  // as SW_SHOWNA.
  const bool activate = !child && (command == SW_SHOWNORMAL || command == SW_SHOW ||
                                   command == SW_SHOWMAXIMIZED || command == SW_RESTORE ||
                                   command == SW_SHOWDEFAULT);
  const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                        command == SW_SHOWMINNOACTIVE;
  // A window minimised while maximised still has WS_MAXIMIZE, so being minimised is reason enough
  // to maximise it again.
  const bool maximize = command == SW_SHOWMAXIMIZED && !child && (minimized || !maximized);
  // With nothing to undo, these commands fall through to the plain show further down.
  const bool restore =
      (command == SW_RESTORE || command == SW_SHOWNORMAL) && (minimized || maximized);
  if (show != wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (minimize && !minimized) {
    RECT old;
    {
      Locked locked;
      auto window = FindWindowObject(locked, hwnd);
      if (!window) return FALSE;
      // Saved before the SetWindowPos below overwrites it with the parking place. WS_MAXIMIZE
      // stays set, so a later restore knows what the saved rectangle was.
      window->restoreRect = window->windowRect;
      window->minimized = true;
      window->style |= WS_MINIMIZE;
      old = window->windowRect;
    }
    (void)old;
    // A minimised window stays visible by style but is parked far off the screen.
    SetWindowPos(hwnd, nullptr, -32000, -32000, GetSystemMetrics(SM_CXMINIMIZED),
                 GetSystemMetrics(SM_CYMINIMIZED), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW |
                 SWP_FRAMECHANGED);
    SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    if (GetActiveWindow() == hwnd) SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
    return wasVisible ? TRUE : FALSE;
  }
  if (maximize) {
    // The work area, the window's frame beyond its edges.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    {
      Locked locked;
      auto window = FindWindowObject(locked, hwnd);
      if (!window) return FALSE;
      // `normalRect` is the place before maximising. A window that is minimised has the parking
      // place in `windowRect`, so its saved rectangle is used; one already maximised keeps what
      // was stored earlier.
      if (!minimized && !maximized) window->normalRect = window->windowRect;
      if (minimized && !maximized) window->normalRect = window->restoreRect;
      window->minimized = false;
      window->style = (window->style & ~static_cast<DWORD>(WS_MINIMIZE)) | WS_MAXIMIZE;
      const LONG frame =
          NonClientInsets(window->style & ~static_cast<DWORD>(WS_CAPTION | WS_VSCROLL | WS_HSCROLL),
                          window->exStyle)
              .left;
      // With a frame of 4, a work area of 0,0,1024,740 gives a window of -4,-4,1028,744.
      area = RECT{area.left - frame, area.top - frame, area.right + frame, area.bottom + frame};
    }
    SetWindowPos(hwnd, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  } else if (restore) {
    // From minimised back to where it was (maximised too, unless shown normal); from
    // maximised to its normal place.
    RECT r;
    {
      Locked locked;
      auto window = FindWindowObject(locked, hwnd);
      if (!window) return FALSE;
      // Maximised only: back to `normalRect`, and the style bit goes. Minimised from maximised:
      // SW_RESTORE returns to the maximised rectangle and keeps the bit, SW_SHOWNORMAL goes on to
      // `normalRect`. Minimised from normal: `restoreRect` is the normal place.
      const bool toNormal = !minimized || (maximized && command == SW_SHOWNORMAL);
      r = toNormal && maximized ? window->normalRect : window->restoreRect;
      window->minimized = false;
      window->style &= ~static_cast<DWORD>(WS_MINIMIZE);
      if (toNormal) window->style &= ~static_cast<DWORD>(WS_MAXIMIZE);
    }
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  } else if (show != wasVisible) {
    // Only the visibility changes here; place, size and z-order stay.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  if (show && activate) {
    SetActiveWindow(hwnd);
  } else if (!show && !child && GetActiveWindow() == hwnd) {
    // A hidden active window passes activation to its owner if that can take it; otherwise the
    // thread is left without an active window.
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) SetActiveWindow(owner);
    else ActivateWindow(nullptr, WA_INACTIVE);
  }
  return wasVisible ? TRUE : FALSE;
}

// Descends from the top-level window to the innermost child under the point. It goes by rectangles
// only and sends no WM_NCHITTEST, unlike HitWindow for real input.
HWND WindowFromPoint(POINT point) {
  Locked locked;
  auto top = TopLevelAt(locked, point);
  if (!top) return nullptr;
  auto current = top;
  for (;;) {
    std::shared_ptr<Window> next;
    RECT client = ScreenClientRect(locked, *current);
    // A point on the frame belongs to this window itself; children lie in the client area.
    if (!Contains(client, point)) break;
    for (auto& child : current->children) {
      // Disabled children are passed over, so the point falls to a sibling below them or to the
      // parent.
      if (!(child->style & WS_VISIBLE) || child->destroying || (child->style & WS_DISABLED)) continue;
      if (Contains(ScreenWindowRect(locked, *child), point)) {
        next = child;
        break;
      }
    }
    if (!next) break;
    current = next;
  }
  return current->hwnd;
}

// Takes the point in the parent's client coordinates and looks at direct children only, hidden and
// disabled ones included. A point outside the parent gives null, one that meets no child gives the
// parent.
HWND ChildWindowFromPoint(HWND parentHandle, POINT point) {
  Locked locked;
  auto parent = LiveWindow(locked, parentHandle);
  if (!parent) return nullptr;
  RECT client = ScreenClientRect(locked, *parent);
  POINT screen{point.x + client.left, point.y + client.top};
  if (!Contains(ScreenWindowRect(locked, *parent), screen)) return nullptr;
  for (auto& child : parent->children)
    if (Contains(ScreenWindowRect(locked, *child), screen)) return child->hwnd;
  return parentHandle;
}
