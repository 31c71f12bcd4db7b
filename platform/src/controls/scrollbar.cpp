// The "ScrollBar" class: a horizontal or vertical bar with arrows, track and thumb, reporting
// the user's scrolling to its parent as WM_HSCROLL or WM_VSCROLL; the parent moves it.
#include "controls/common.h"
#include "controls/controls_internal.h"

#include <algorithm>

namespace winplat::controls {
namespace {

// Draws a scroll bar and turns mouse presses on it into scroll messages for its parent. ScrollProc
// receives the window's messages; hit testing, dragging and painting take their pixel layout from
// MeasureBar, so what is hit matches what is drawn. User input leaves pos alone: a drag moves
// trackPos, and the parent answers the scroll messages by setting pos through the SBM_ messages,
// which pass through SetBarPos. A press has to come first, since moves and releases act on the
// part it stored in pressed.
enum class Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

// trackPos counts while pressed is kThumb; at other times pos is what gets painted and reported. A
// page of 0 means that no page size is set.
struct ScrollState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  Part pressed = Part::kNone;
  int grabOffset = 0;  // pixels from the thumb's start to where it was grabbed
};

bool VerticalBar(HWND hwnd) { return (Style(hwnd) & SBS_VERT) != 0; }

struct BarGeometry {
  int length;  // along the bar
  int arrow;
  int thumbStart;
  int thumbLength;
};

// The highest position is the one whose page ends at max: 0 to 99 with a page of 25 gives 99 - 24
// = 75. A page of 0 or 1 leaves max itself. The result is not below min, which std::clamp in
// SetBarPos needs.
int MaxPos(const ScrollState* s) {
  return std::max(s->min, s->max - std::max(0, static_cast<int>(s->page) - 1));
}

// Works in pixels along the bar. A bar 200 long and 20 across has arrows of 20 and a track of 160;
// with 0 to 99, page 25 and pos 30 the thumb is 160 * 25 / 100 = 40 long and starts at 20 + 120 *
// 30 / 75 = 68.
BarGeometry MeasureBar(HWND hwnd, const ScrollState* s, int pos) {
  RECT r;
  GetClientRect(hwnd, &r);
  BarGeometry g{};
  g.length = VerticalBar(hwnd) ? r.bottom - r.top : r.right - r.left;
  const int across = VerticalBar(hwnd) ? r.right - r.left : r.bottom - r.top;
  // On a bar shorter than two squares the arrows share its length and the track shrinks to
  // nothing.
  g.arrow = std::min(across, g.length / 2);
  const int track = std::max(0, g.length - 2 * g.arrow);
  const int range = s->max - s->min + 1;
  g.thumbLength = s->page ? std::max(8, static_cast<int>(static_cast<long long>(track) *
                                                         static_cast<int>(s->page) /
                                                         std::max(1, range)))
                          : std::min(track, across);
  // The 8 pixel minimum can exceed a short track; without this cap track - thumbLength would turn
  // negative and push the thumb over an arrow.
  g.thumbLength = std::min(g.thumbLength, track);
  const int span = MaxPos(s) - s->min;
  g.thumbStart = g.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(track - g.thumbLength) *
                                                        (pos - s->min) / span)
                                     : 0);
  return g;
}

// The arrows are tested before the track, and the ranges are half open: with a thumb from 68 to
// 108, pixel 107 is the thumb and 108 is page down.
Part BarHitTest(HWND hwnd, const ScrollState* s, int x, int y) {
  const BarGeometry g = MeasureBar(hwnd, s, s->pos);
  const int at = VerticalBar(hwnd) ? y : x;
  if (at < g.arrow) return Part::kLineUp;
  if (at >= g.length - g.arrow) return Part::kLineDown;
  if (at < g.thumbStart) return Part::kPageUp;
  if (at >= g.thumbStart + g.thumbLength) return Part::kPageDown;
  return Part::kThumb;
}

// The position travels in 16 bits, so 70000 arrives as 4464. During a drag the parent can read the
// full value with SBM_GETSCROLLINFO and SIF_TRACKPOS.
void TellScroll(HWND hwnd, WORD code, int pos = 0) {
  SendMessageW(GetParent(hwnd), VerticalBar(hwnd) ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

// The left and right codes of a horizontal bar have the same values as the up and down ones, so
// one mapping serves both directions.
WORD CodeOf(Part part) {
  switch (part) {
    case Part::kLineUp: return SB_LINEUP;
    case Part::kLineDown: return SB_LINEDOWN;
    case Part::kPageUp: return SB_PAGEUP;
    case Part::kPageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

void DrawBarArrow(HDC dc, const RECT& box, bool vertical, bool forward, bool enabled) {
  Fill(dc, box, GetSysColor(COLOR_BTNFACE));
  Edge3D(dc, box, false);
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  // The triangle is four strips, 1, 3, 5 and 7 pixels wide from tip to base; a forward arrow takes
  // them in reverse so that its tip comes last.
  for (int i = 0; i < 4; ++i) {
    const int d = forward ? 3 - i : i;
    if (vertical) Fill(dc, {cx - d, cy - 2 + i, cx + d + 1, cy - 1 + i}, ink);
    else Fill(dc, {cx - 2 + i, cy - d, cx - 1 + i, cy + d + 1}, ink);
  }
}

void PaintScrollBar(HWND hwnd, HDC dc, ScrollState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  const bool vertical = VerticalBar(hwnd);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  FillRect(dc, &r, ParentBrush(hwnd, dc, WM_CTLCOLORSCROLLBAR));
  // The thumb follows the mouse during a drag even if the parent has not yet moved pos.
  const BarGeometry g = MeasureBar(hwnd, s, s->pressed == Part::kThumb ? s->trackPos : s->pos);
  auto along = [&](int from, int to) {
    return vertical ? RECT{r.left, r.top + from, r.right, r.top + to}
                    : RECT{r.left + from, r.top, r.left + to, r.bottom};
  };
  Fill(dc, along(g.arrow, g.length - g.arrow), GetSysColor(COLOR_3DLIGHT));
  DrawBarArrow(dc, along(0, g.arrow), vertical, false, enabled);
  DrawBarArrow(dc, along(g.length - g.arrow, g.length), vertical, true, enabled);
  // A disabled bar, or one whose page covers the whole range, shows its track without a thumb.
  if (enabled && g.thumbLength > 0 && MaxPos(s) > s->min) {
    const RECT thumb = along(g.thumbStart, g.thumbStart + g.thumbLength);
    Fill(dc, thumb, GetSysColor(COLOR_BTNFACE));
    Edge3D(dc, thumb, false);
  }
}

void SetBarPos(HWND hwnd, ScrollState* s, int pos, bool redraw) {
  s->pos = std::clamp(pos, s->min, MaxPos(s));
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CALLBACK ScrollProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ScrollState* s = StateOf<ScrollState>(hwnd);
  if (auto done = StatefulDrawnMessage<ScrollState>(hwnd, message, wParam, lParam,
                                               [&](HDC dc) { PaintScrollBar(hwnd, dc, s); }))
    return *done;
  switch (message) {
    case WM_LBUTTONDOWN: {
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      s->pressed = BarHitTest(hwnd, s, x, y);
      SetCapture(hwnd);
      if (s->pressed == Part::kThumb) {
        s->trackPos = s->pos;
        // Keeps the grabbed pixel under the mouse; without it the thumb would jump its start to
        // the pointer on the first move.
        s->grabOffset = (VerticalBar(hwnd) ? y : x) - MeasureBar(hwnd, s, s->pos).thumbStart;
      } else {
        TellScroll(hwnd, CodeOf(s->pressed));
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->pressed == Part::kThumb) {
        // Inverts MeasureBar. With the thumb of 40 at 68, a grab at 75 gives an offset of 7;
        // moving to 99 gives at = 99 - 7 - 20 = 72 and pos = 72 * 75 / 120 = 45. The clamp holds
        // the thumb on the track when the captured mouse leaves the bar.
        const BarGeometry g = MeasureBar(hwnd, s, s->pos);
        const int track = g.length - 2 * g.arrow - g.thumbLength;
        const int at = (VerticalBar(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam)) -
                       s->grabOffset - g.arrow;
        const int span = MaxPos(s) - s->min;
        const int pos = track > 0 ? s->min + static_cast<int>(static_cast<long long>(
                                                   std::clamp(at, 0, track)) * span / track)
                                  : s->min;
        // Several pixels can map to one position; the parent hears about changes of position, not
        // about every mouse move.
        if (pos != s->trackPos) {
          s->trackPos = pos;
          InvalidateRect(hwnd, nullptr, TRUE);
          TellScroll(hwnd, SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->pressed != Part::kNone) {
        // ReleaseCapture sends WM_CAPTURECHANGED, which clears pressed, so the part is saved
        // first. The final position goes out before SB_ENDSCROLL closes the sequence.
        const Part was = s->pressed;
        s->pressed = Part::kNone;
        ReleaseCapture();
        if (was == Part::kThumb) TellScroll(hwnd, SB_THUMBPOSITION, s->trackPos);
        TellScroll(hwnd, SB_ENDSCROLL);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    // Losing the capture ends the press, so a later button release reports nothing.
    case WM_CAPTURECHANGED:
      s->pressed = Part::kNone;
      return 0;
    case SBM_SETPOS: {
      const int old = s->pos;
      SetBarPos(hwnd, s, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam != 0);
      return old;
    }
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int old = s->pos;
      s->min = static_cast<int>(static_cast<INT_PTR>(wParam));
      s->max = static_cast<int>(lParam);
      // Setting the same pos again pulls it into the new range.
      SetBarPos(hwnd, s, s->pos, message == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->max;
      return 0;
    case SBM_SETSCROLLINFO: {
      const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!info) return s->pos;
      // Range, page and position go in this order because each limits the next: with 0 to 99 a
      // page of 500 is cut to 100, the highest position becomes 0, and nPos is clamped to that.
      if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        s->max = info->nMax;
      }
      if (info->fMask & SIF_PAGE)
        s->page = std::min<UINT>(info->nPage, static_cast<UINT>(s->max - s->min + 1));
      SetBarPos(hwnd, s, (info->fMask & SIF_POS) ? info->nPos : s->pos, wParam != 0);
      // The answer is the position after clamping, which may differ from nPos.
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!info) return FALSE;
      if (info->fMask & SIF_RANGE) {
        info->nMin = s->min;
        info->nMax = s->max;
      }
      if (info->fMask & SIF_PAGE) info->nPage = s->page;
      if (info->fMask & SIF_POS) info->nPos = s->pos;
      if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s->pressed == Part::kThumb ? s->trackPos : s->pos;
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterScrollBar() {
  RegisterControlClass(WC_SCROLLBARW, ScrollProc, CS_DBLCLKS | CS_PARENTDC,
                       LoadCursorW(nullptr, IDC_ARROW), -1);
}

}  // namespace winplat::controls
