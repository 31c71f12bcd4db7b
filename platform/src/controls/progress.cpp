// The progress bar ("msctls_progress32"): a position within a range, shown as a sunken
// channel filled in blocks (or smoothly) from the left, or from the bottom when vertical.
#include "controls/common.h"
#include "controls/register.h"

#include <commctrl.h>

#include <algorithm>

namespace winplat::controls {
namespace {

struct ProgressState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
};

void PaintProgress(HWND hwnd, HDC dc, const ProgressState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  Fill(dc, r, GetSysColor(COLOR_BTNFACE));
  Edge3D(dc, r, true);
  const RECT in{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (in.right <= in.left || in.bottom <= in.top || s->high <= s->low) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const bool vertical = (style & PBS_VERTICAL) != 0;
  const long long span = static_cast<long long>(s->high) - s->low;
  const int length = vertical ? in.bottom - in.top : in.right - in.left;
  const int filled = static_cast<int>((static_cast<long long>(s->pos) - s->low) * length / span);
  const COLORREF bar = IsWindowEnabled(hwnd) ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_GRAYTEXT);
  if (style & PBS_SMOOTH) {
    Fill(dc, vertical ? RECT{in.left, in.bottom - filled, in.right, in.bottom}
                      : RECT{in.left, in.top, in.left + filled, in.bottom},
         bar);
    return;
  }
  const int across = vertical ? in.right - in.left : in.bottom - in.top;
  const int block = std::max(2, across * 2 / 3);
  for (int at = 0; at < filled; at += block + 2) {
    const int end = std::min(filled, at + block);
    Fill(dc, vertical ? RECT{in.left, in.bottom - end, in.right, in.bottom - at}
                      : RECT{in.left + at, in.top, in.left + end, in.bottom},
         bar);
  }
}

int SetProgressPos(HWND hwnd, ProgressState* s, long long pos) {
  const int old = s->pos;
  s->pos = static_cast<int>(std::clamp<long long>(pos, s->low, std::max(s->low, s->high)));
  if (s->pos != old) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

LRESULT SetRange(HWND hwnd, ProgressState* s, int low, int high) {
  const LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
  s->low = low;
  s->high = high;
  SetProgressPos(hwnd, s, s->pos);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressState* s = StateOf<ProgressState>(hwnd);
  if (auto done = StatefulDrawnMessage<ProgressState>(hwnd, message, wParam, lParam,
                                               [&](HDC dc) { PaintProgress(hwnd, dc, s); }))
    return *done;
  switch (message) {
    case PBM_SETRANGE:
      return SetRange(hwnd, s, static_cast<WORD>(LOWORD(lParam)), static_cast<WORD>(HIWORD(lParam)));
    case PBM_SETRANGE32:
      return SetRange(hwnd, s, static_cast<int>(static_cast<INT_PTR>(wParam)),
                      static_cast<int>(lParam));
    case PBM_GETRANGE:
      if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = {s->low, s->high};
      return wParam ? s->low : s->high;
    case PBM_SETPOS:
      return SetProgressPos(hwnd, s, static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_DELTAPOS:
      return SetProgressPos(
          hwnd, s, static_cast<long long>(s->pos) + static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_SETSTEP: {
      const int old = s->step;
      s->step = static_cast<int>(static_cast<INT_PTR>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      // A step past the end starts again from the beginning, as Windows wraps it.
      long long next = static_cast<long long>(s->pos) + s->step;
      if (next > s->high) next = s->low + (next - s->high);
      if (next < s->low) next = s->high - (s->low - next);
      return SetProgressPos(hwnd, s, next);
    }
    case PBM_GETPOS:
      return s->pos;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterProgress() {
  RegisterControlClass(PROGRESS_CLASSW, ProgressProc, CS_PARENTDC, LoadCursorW(nullptr, IDC_ARROW),
                       -1);
}

const ClassRegistrar kProgressRegistrar(&RegisterProgress);

}  // namespace
}  // namespace winplat::controls
