// The trackbar ("msctls_trackbar32"): a thumb on a channel between a minimum and a maximum,
// moved by dragging, by pressing on the channel (a page) or by keys; it moves itself and
// tells its parent with WM_HSCROLL (WM_VSCROLL when vertical) and the TB_ codes.
#include "controls/common.h"
#include "controls/register.h"

#include <commctrl.h>

#include <algorithm>

namespace winplat::controls {
namespace {

// Keeps one TrackState per window and turns mouse, timer, key and TBM_ input into a new position
// and, for user input, a scroll message to the parent. MeasureTrack works the layout out afresh
// from the client size and style, and PixelOf and PosAt convert between positions and pixels on
// it, so painting, hit testing and dragging agree. The position changes only in SetTrackPos, which
// clamps and repaints but sends nothing; the handlers call TellTrack after it, so a parent that
// asks for TBM_GETPOS in its handler reads the new value.
constexpr UINT_PTR kPageTimer = 1;
constexpr int kThumbBreadth = 11;  // along the channel
constexpr int kThumbDepth = 20;    // across it

// What the held left button is doing. The paging direction is fixed when the button goes down, so
// moving the pointer across the thumb pauses paging and does not reverse it.
enum class Press { kNone, kThumb, kPageUp, kPageDown };

struct TrackState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int page = -1;  // -1: a fifth of the range, until set
  int line = 1;
  int ticFreq = 1;
  bool focused = false;
  Press press = Press::kNone;
  int grab = 0;  // pixels from the thumb's centre to where it was grabbed
  // Set by a handled key even if the thumb could not move, so a run of auto-repeated key downs
  // ends in one TB_ENDTRACK when a key goes up.
  bool keyMoved = false;
};

bool VerticalTrackbar(HWND hwnd) { return (Style(hwnd) & TBS_VERT) != 0; }

// The default follows the range and is at least 1: 0..100 gives 20, 0..3 gives 1. A page of 0 that
// was set stays 0.
int PageOf(const TrackState* s) { return s->page >= 0 ? s->page : std::max(1, (s->max - s->min) / 5); }

// The channel, in client coordinates, with the thumb's travel from its first to its last pixel.
struct TrackGeometry {
  RECT channel;
  int from, to;  // where the thumb's centre is at min and at max, along the channel
  int across;    // the thumb's top (left when vertical)
};

// For a horizontal client of 200 by 30 without tick styles: depth 20, across 4, from 9, to 190,
// and a channel from 4 to 196, four pixels high about the thumb's middle at 14.
TrackGeometry MeasureTrack(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  TrackGeometry g{};
  const DWORD style = Style(hwnd);
  const bool vertical = VerticalTrackbar(hwnd);
  const int length = vertical ? r.bottom - r.top : r.right - r.left;
  const int breadth = vertical ? r.right - r.left : r.bottom - r.top;
  // Leaves eight pixels beside the thumb where it can: a breadth of 24 gives a depth of 16.
  // Depth() repeats this formula, so both must change together.
  const int depth = std::min(kThumbDepth, std::max(8, breadth - 8));
  // Ticks go below (right of) the thumb unless TBS_TOP; with TBS_BOTH on both sides.
  int start = 4;
  // Moves the thumb down to leave room for ticks before it, by what the client can spare: breadth
  // 30 gives 8, breadth 24 gives 6.
  if ((style & TBS_BOTH) || (style & TBS_TOP)) start = std::min(8, std::max(2, breadth - depth - 2));
  g.across = start;
  g.from = kThumbBreadth / 2 + 4;
  // Never less than from, even in a client shorter than the thumb; PosAt then takes the travel as
  // empty and does not divide by it.
  g.to = std::max(g.from, length - kThumbBreadth / 2 - 5);
  const int mid = start + depth / 2;
  if (vertical)
    g.channel = {mid - 2, g.from - kThumbBreadth / 2, mid + 2, g.to + kThumbBreadth / 2 + 1};
  else
    g.channel = {g.from - kThumbBreadth / 2, mid - 2, g.to + kThumbBreadth / 2 + 1, mid + 2};
  return g;
}

int Depth(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  const int breadth = VerticalTrackbar(hwnd) ? r.right - r.left : r.bottom - r.top;
  return std::min(kThumbDepth, std::max(8, breadth - 8));
}

// Scales in 64 bits and rounds to the nearest pixel by doubling and adding half the divisor. With
// range 0..100 and travel 9..190, position 50 lies 90.5 pixels along, which rounds to 91 and gives
// pixel 100.
int PixelOf(const TrackState* s, const TrackGeometry& g, int pos) {
  if (s->max <= s->min) return g.from;
  const long long span = static_cast<long long>(s->max) - s->min;
  return g.from + static_cast<int>(((static_cast<long long>(pos) - s->min) * (g.to - g.from) * 2 + span) /
                                   (span * 2));
}

// The inverse of PixelOf, rounded the same way: pixel 100 in that example gives 50 again. Pixels
// outside the travel count as its ends, so a drag past the channel stops at min or max.
int PosAt(const TrackState* s, const TrackGeometry& g, int pixel) {
  if (g.to <= g.from || s->max <= s->min) return s->min;
  const long long span = static_cast<long long>(s->max) - s->min;
  const long long along = std::clamp(pixel, g.from, g.to) - g.from;
  return s->min + static_cast<int>((along * span * 2 + (g.to - g.from)) / ((g.to - g.from) * 2LL));
}

RECT ThumbRect(HWND hwnd, const TrackState* s) {
  const TrackGeometry g = MeasureTrack(hwnd);
  const int at = PixelOf(s, g, s->pos);
  const int depth = Depth(hwnd);
  if (VerticalTrackbar(hwnd))
    return {g.across, at - kThumbBreadth / 2, g.across + depth, at + kThumbBreadth / 2 + 1};
  return {at - kThumbBreadth / 2, g.across, at + kThumbBreadth / 2 + 1, g.across + depth};
}

// Only the two thumb codes carry a position, cut to 16 bits: 70000 arrives as 4464, while
// TBM_GETPOS returns it whole.
void TellTrack(HWND hwnd, WORD code, int pos = 0) {
  const bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  SendMessageW(GetParent(hwnd), VerticalTrackbar(hwnd) ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, withPos ? static_cast<WORD>(pos) : 0),
               reinterpret_cast<LPARAM>(hwnd));
}

// Takes 64 bits so that position plus page cannot wrap before the clamp. The upper bound is never
// below min, as std::clamp requires, so a reversed range pins the thumb to min. The result says
// whether the position changed.
bool SetTrackPos(HWND hwnd, TrackState* s, long long pos) {
  const int next = static_cast<int>(std::clamp<long long>(pos, s->min, std::max(s->min, s->max)));
  if (next == s->pos) return false;
  s->pos = next;
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

void Tick(HDC dc, bool vertical, int along, int across, int length, COLORREF ink) {
  if (vertical) Fill(dc, {across, along, across + length, along + 1}, ink);
  else Fill(dc, {along, across, along + 1, across + length}, ink);
}

void PaintTrackbar(HWND hwnd, HDC dc, const TrackState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  const DWORD style = Style(hwnd);
  const bool vertical = VerticalTrackbar(hwnd);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const TrackGeometry g = MeasureTrack(hwnd);
  Fill(dc, g.channel, GetSysColor(COLOR_WINDOW));
  Edge3D(dc, g.channel, true);
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  if (!(style & TBS_NOTICKS) && s->max > s->min) {
    const int depth = Depth(hwnd);
    const bool after = !(style & TBS_TOP) || (style & TBS_BOTH);
    const bool before = (style & TBS_TOP) || (style & TBS_BOTH);
    auto ticksAt = [&](int pos, int length) {
      const int p = PixelOf(s, g, pos);
      if (after) Tick(dc, vertical, p, g.across + depth + 1, length, ink);
      if (before) Tick(dc, vertical, p, g.across - 1 - length, length, ink);
    };
    ticksAt(s->min, 4);
    ticksAt(s->max, 4);
    // The ends already have their longer ticks, so this draws only those between: 0..10 with a
    // frequency of 3 gives 3, 6 and 9. A frequency of zero or less would never reach max, and the
    // 64-bit counter cannot wrap near the top of int.
    if ((style & TBS_AUTOTICKS) && s->ticFreq > 0)
      for (long long p = static_cast<long long>(s->min) + s->ticFreq; p < s->max; p += s->ticFreq)
        ticksAt(static_cast<int>(p), 3);
  }
  if (!(style & TBS_NOTHUMB)) {
    const RECT thumb = ThumbRect(hwnd, s);
    Fill(dc, thumb, enabled && s->press == Press::kThumb ? GetSysColor(COLOR_3DLIGHT)
                                                           : GetSysColor(COLOR_BTNFACE));
    Edge3D(dc, thumb, false);
    // Since y steps by two, (y & 2) / 2 alternates between 0 and 1 from one drawn row to the next
    // and staggers the dots.
    if (!enabled) {
      // A disabled thumb is hatched grey.
      for (int y = thumb.top + 2; y < thumb.bottom - 2; y += 2)
        for (int x = thumb.left + 2 + (y & 2) / 2; x < thumb.right - 2; x += 2)
          SetPixel(dc, x, y, GetSysColor(COLOR_BTNSHADOW));
    }
  }
  if (s->focused) FocusFrame(dc, r);
}

// Runs once on the press and again on each timer tick. With position 0, page 20 and the pointer at
// 50 it goes to 20, 40 and 60 and then waits; the timer still runs, so paging resumes if the
// pointer moves further the same way.
void PageStep(HWND hwnd, TrackState* s) {
  if (s->press == Press::kPageUp || s->press == Press::kPageDown) {
    // A page goes on only while the thumb has not reached the pointer.
    POINT at;
    // Asks for the pointer now, because WM_TIMER carries no coordinates.
    GetCursorPos(&at);
    ScreenToClient(hwnd, &at);
    const int pointer = PosAt(s, MeasureTrack(hwnd), VerticalTrackbar(hwnd) ? at.y : at.x);
    const bool up = s->press == Press::kPageUp;
    if (up ? s->pos <= pointer : s->pos >= pointer) return;
    SetTrackPos(hwnd, s, static_cast<long long>(s->pos) + (up ? -PageOf(s) : PageOf(s)));
    TellTrack(hwnd, up ? TB_PAGEUP : TB_PAGEDOWN);
  }
}

LRESULT CALLBACK TrackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TrackState* s = StateOf<TrackState>(hwnd);
  if (auto done = StatefulDrawnMessage<TrackState>(hwnd, message, wParam, lParam,
                                               [&](HDC dc) { PaintTrackbar(hwnd, dc, s); }))
    return *done;
  switch (message) {
    case WM_GETDLGCODE:
      // Without this a dialog would take the arrow keys to move the focus between controls.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      const RECT thumb = ThumbRect(hwnd, s);
      const int along = VerticalTrackbar(hwnd) ? y : x;
      const int centre = VerticalTrackbar(hwnd) ? (thumb.top + thumb.bottom) / 2
                                                : (thumb.left + thumb.right) / 2;
      SetCapture(hwnd);
      if (PtInRect(&thumb, {x, y}) && !(Style(hwnd) & TBS_NOTHUMB)) {
        s->press = Press::kThumb;
        // A grab three pixels right of the centre stores 3; WM_MOUSEMOVE subtracts it, so the
        // thumb does not jump to centre itself under the pointer.
        s->grab = along - centre;
        InvalidateRect(hwnd, nullptr, TRUE);
      } else {
        s->press = along < centre ? Press::kPageUp : Press::kPageDown;
        PageStep(hwnd, s);
        // The first page is immediate and the repeat waits 400 ms; setting the same timer again in
        // WM_TIMER shortens later waits to 100 ms.
        SetTimer(hwnd, kPageTimer, 400, nullptr);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->press == Press::kThumb) {
        const int along = VerticalTrackbar(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        // Moves that stay within one position send nothing.
        if (SetTrackPos(hwnd, s, PosAt(s, MeasureTrack(hwnd), along - s->grab)))
          TellTrack(hwnd, TB_THUMBTRACK, s->pos);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kPageTimer) {
        SetTimer(hwnd, kPageTimer, 100, nullptr);
        PageStep(hwnd, s);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->press != Press::kNone) {
        const Press was = s->press;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
        // finds no press and does nothing. The copy in was still tells a drag from paging.
        s->press = Press::kNone;
        KillTimer(hwnd, kPageTimer);
        ReleaseCapture();
        if (was == Press::kThumb) TellTrack(hwnd, TB_THUMBPOSITION, s->pos);
        TellTrack(hwnd, TB_ENDTRACK);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Reached when the capture is lost before the button goes up. The press ends where the thumb
      // stands, and the parent is not told.
      if (s->press != Press::kNone) {
        s->press = Press::kNone;
        KillTimer(hwnd, kPageTimer);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN: {
      WORD code;
      long long to;
      switch (wParam) {
        case VK_LEFT: case VK_UP: code = TB_LINEUP; to = static_cast<long long>(s->pos) - s->line; break;
        case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; to = static_cast<long long>(s->pos) + s->line; break;
        case VK_PRIOR: code = TB_PAGEUP; to = static_cast<long long>(s->pos) - PageOf(s); break;
        case VK_NEXT: code = TB_PAGEDOWN; to = static_cast<long long>(s->pos) + PageOf(s); break;
        case VK_HOME: code = TB_TOP; to = s->min; break;
        case VK_END: code = TB_BOTTOM; to = s->max; break;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
      }
      // The result is ignored: the parent gets the code even when the thumb is already at the end.
      SetTrackPos(hwnd, s, to);
      s->keyMoved = true;
      TellTrack(hwnd, code);
      return 0;
    }
    case WM_KEYUP:
      if (s->keyMoved) {
        s->keyMoved = false;
        TellTrack(hwnd, TB_ENDTRACK);
      }
      return 0;
    case TBM_GETPOS:
      return s->pos;
    case TBM_GETRANGEMIN:
      return s->min;
    case TBM_GETRANGEMAX:
      return s->max;
    case TBM_SETPOS:
      // Sends no scroll message, so a parent may set the position from its own scroll handler
      // without being called again.
      SetTrackPos(hwnd, s, static_cast<int>(lParam));
      return 0;
    case TBM_SETRANGE:
      // Both ends are signed 16-bit halves, so -50..50 works; wider ranges need TBM_SETRANGEMIN
      // and TBM_SETRANGEMAX.
      s->min = static_cast<short>(LOWORD(lParam));
      s->max = static_cast<short>(HIWORD(lParam));
      // Pulls the position into the new range: 80 becomes 50 when the range shrinks to 0..50.
      SetTrackPos(hwnd, s, s->pos);
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      (message == TBM_SETRANGEMIN ? s->min : s->max) = static_cast<int>(lParam);
      SetTrackPos(hwnd, s, s->pos);
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTICFREQ:
      s->ticFreq = static_cast<int>(static_cast<INT_PTR>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      // The caller gets the page in effect, such as 20 for an unset page on 0..100, and not the -1
      // marker.
      const int old = PageOf(s);
      s->page = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return PageOf(s);
    case TBM_SETLINESIZE: {
      const int old = s->line;
      s->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return s->line;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd, s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = MeasureTrack(hwnd).channel;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterTrackbar() {
  RegisterControlClass(TRACKBAR_CLASSW, TrackProc, CS_PARENTDC, LoadCursorW(nullptr, IDC_ARROW),
                       -1);
}

// Constructed during static initialisation, which hands RegisterTrackbar over without a call from
// elsewhere in this file.
const ClassRegistrar kTrackbarRegistrar(&RegisterTrackbar);

}  // namespace
}  // namespace winplat::controls
