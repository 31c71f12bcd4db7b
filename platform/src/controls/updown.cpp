// The up-down control ("msctls_updown32"): two arrows that step a position within a range,
// asking the parent first (UDN_DELTAPOS) and telling it after (WM_VSCROLL/WM_HSCROLL); an
// arrow held down repeats with the accelerations, timed on the one clock; a buddy window can
// show the position and have the control laid beside it.
#include "controls/common.h"
#include "controls/register.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace winplat::controls {
namespace {

// Steps a position for clicks, held arrows and arrow keys, with one UpDownState per window
// attached at WM_NCCREATE and detached at WM_NCDESTROY. Each of these inputs ends in Step, which
// takes up the buddy's number, asks the parent, changes the position, writes it to the buddy and
// tells the parent. The `pressed` field says whether an arrow is held: a button press sets it, the
// repeat timer depends on it, and EndPress alone clears it. Messages sent to the parent can change
// or destroy the control before they return, so the order of steps and checks around them matters.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 500;
constexpr UINT kRepeatMs = 100;

enum class UpDownArrow { kNone, kUp, kDown };

struct UpDownState {
  // Lower may be the larger number. Code that compares takes the minimum and maximum of the two,
  // and Step turns its sign.
  int lower = 100;  // Windows' default range runs from 100 down to 0
  int upper = 0;
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  // Pairs of seconds held and step size, in ascending time, as Increment needs them.
  std::vector<UDACCEL> accels{{0, 1}, {2, 5}, {5, 20}};
  UpDownArrow pressed = UpDownArrow::kNone;
  DWORD pressedAt = 0;
};

bool Horizontal(HWND hwnd) { return (Style(hwnd) & UDS_HORZ) != 0; }

int Clamp(const UpDownState* s, int value) {
  return std::clamp(value, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
}

// The position shown in the buddy, as UDS_SETBUDDYINT writes it.
void ShowInBuddy(HWND hwnd, const UpDownState* s) {
  if (!s->buddy || !(Style(hwnd) & UDS_SETBUDDYINT)) return;
  std::string digits;
  if (s->base == 16) {
    char buffer[16];
    // At least four digits, and a negative position appears as its unsigned 32-bit pattern: 16
    // gives 0x0010, -1 gives 0xFFFFFFFF.
    std::snprintf(buffer, sizeof(buffer), "0x%04X", static_cast<unsigned>(s->pos));
    digits = buffer;
  } else {
    // Negated in 64 bits, because the lowest int has no positive counterpart. The sign goes on
    // after the grouping so that it is not counted as a digit: 1234567 becomes 1234,567 and then
    // 1,234,567.
    digits = std::to_string(s->pos < 0 ? -static_cast<long long>(s->pos) : s->pos);
    if (!(Style(hwnd) & UDS_NOTHOUSANDS))
      for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), 1, ',');
    if (s->pos < 0) digits.insert(digits.begin(), '-');
  }
  SetWindowTextW(s->buddy, std::u16string(digits.begin(), digits.end()).c_str());
}

// UDS_SETBUDDYINT: the buddy's number, when it holds one, is the position a step starts from.
void ReadBuddy(HWND hwnd, UpDownState* s) {
  if (!s->buddy || !(Style(hwnd) & UDS_SETBUDDYINT)) return;
  const std::u16string text = TextOf(s->buddy);
  long long value = 0;
  bool digits = false, negative = false;
  // Commas are skipped wherever they stand, so 1,234 reads as 1234. A character that is neither
  // digit, comma nor leading minus abandons the read and keeps the position, as the x of a
  // hexadecimal text does.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'-' && i == 0) negative = true;
    else if (c >= u'0' && c <= u'9') {
      value = std::min<long long>(value * 10 + (c - u'0'), 1LL << 32);
      digits = true;
    } else if (c != u',') return;
  }
  // Text without a digit, such as an empty one or a lone minus, changes nothing.
  if (digits) s->pos = Clamp(s, static_cast<int>(negative ? -value : value));
}

void Lay(HWND hwnd, UpDownState* s) {
  const DWORD style = Style(hwnd);
  if (!s->buddy || !(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
  HWND parent = GetParent(hwnd);
  RECT buddy, own;
  GetWindowRect(s->buddy, &buddy);
  GetWindowRect(hwnd, &own);
  // A child window is placed in its parent's coordinates. Only the width of `own` is used, so that
  // rectangle can stay in screen coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&buddy), 2);
  const int width = own.right - own.left;
  int x;
  if (style & UDS_ALIGNRIGHT) {
    // The control's width is taken out of the buddy, so the pair fills the buddy's old place. A
    // buddy from 10 to 110 beside a control 16 wide ends at 94, where the control begins.
    buddy.right -= width;
    x = buddy.right;
  } else {
    x = buddy.left;
    buddy.left += width;
  }
  SetWindowPos(s->buddy, nullptr, buddy.left, buddy.top, buddy.right - buddy.left,
               buddy.bottom - buddy.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(hwnd, nullptr, x, buddy.top, width, buddy.bottom - buddy.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND SetBuddy(HWND hwnd, UpDownState* s, HWND buddy) {
  HWND old = s->buddy;
  s->buddy = buddy;
  Lay(hwnd, s);
  return old;
}

// One step of an arrow: UDN_DELTAPOS first (a nonzero answer refuses it), then the change,
// the buddy's text and the scroll message.
void Step(HWND hwnd, UpDownState* s, UpDownArrow arrow, int increment) {
  ReadBuddy(hwnd, s);
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = hwnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(hwnd, GWLP_ID));
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = s->pos;
  nm.iDelta = arrow == UpDownArrow::kUp ? increment : -increment;
  HWND parent = GetParent(hwnd);
  if (SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) return;
  // The parent may have destroyed the control while answering, and its state goes with it, so `s`
  // must not be touched before this check.
  if (!IsWindow(hwnd)) return;
  // The parent may have moved the position or changed the step meanwhile.
  const int delta = s->lower <= s->upper ? nm.iDelta : -nm.iDelta;
  // With lower above upper the delta was negated, so the up arrow still moves towards upper: in
  // the default range 100 to 0, a step of 1 up from 50 gives 49.
  const long long low = std::min(s->lower, s->upper), high = std::max(s->lower, s->upper);
  // Added in 64 bits, since a large delta could overflow an int before the range check.
  long long next = static_cast<long long>(s->pos) + delta;
  if (next < low || next > high) {
    // Wrapping goes to the opposite end without carrying the rest over: in 0 to 10, 9 plus 5 gives
    // 0, not 3.
    if (Style(hwnd) & UDS_WRAP) next = next < low ? high : low;
    else next = std::clamp(next, low, high);
  }
  s->pos = static_cast<int>(next);
  ShowInBuddy(hwnd, s);
  // The message has only 16 bits for the position, so 70000 arrives as 4464; UDM_GETPOS32 gives
  // the full value.
  SendMessageW(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
               MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

// The step for an arrow held `heldMs`: the last acceleration whose time has come.
int Increment(const UpDownState* s, DWORD heldMs) {
  int inc = 1;
  // A later match replaces an earlier one, so the times must ascend. With the default list, 1999
  // ms gives 1, 2000 gives 5 and 5000 gives 20; if no entry is due the step is 1.
  for (const UDACCEL& a : s->accels)
    if (static_cast<unsigned long long>(a.nSec) * 1000 <= heldMs) inc = static_cast<int>(a.nInc);
  return inc;
}

UpDownArrow ArrowAt(HWND hwnd, int x, int y) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (!PtInRect(&r, {x, y})) return UpDownArrow::kNone;
  // Split at the same middle as PaintUpDown, so that the arrow hit is the arrow drawn.
  if (Horizontal(hwnd)) return x < (r.left + r.right) / 2 ? UpDownArrow::kDown : UpDownArrow::kUp;
  return y < (r.top + r.bottom) / 2 ? UpDownArrow::kUp : UpDownArrow::kDown;
}

void DrawArrow(HDC dc, const RECT& box, bool horizontal, bool up, bool pressed, bool enabled) {
  Fill(dc, box, GetSysColor(COLOR_BTNFACE));
  Edge3D(dc, box, pressed);
  const int shift = pressed ? 1 : 0;
  const int cx = (box.left + box.right) / 2 + shift, cy = (box.top + box.bottom) / 2 + shift;
  // A quarter of the shorter side, held between 1 and 3: a box 16 by 9 gives 2.
  const int size = std::max(1, std::min(3, std::min(box.right - box.left, box.bottom - box.top) / 4));
  const COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  for (int i = 0; i < size; ++i) {
    const int d = up ? i : size - 1 - i;
    if (horizontal) {
      const int x = cx - size / 2 + i;
      Fill(dc, {x, cy - d, x + 1, cy + d + 1}, ink);
    } else {
      // At size 3 the rows are 1, 3 and 5 pixels wide for up, and 5, 3 and 1 for down.
      const int y = cy - size / 2 + i;
      Fill(dc, {cx - d, y, cx + d + 1, y + 1}, ink);
    }
  }
}

void PaintUpDown(HWND hwnd, HDC dc, const UpDownState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  if (Horizontal(hwnd)) {
    const int mid = (r.left + r.right) / 2;
    DrawArrow(dc, {r.left, r.top, mid, r.bottom}, true, false, s->pressed == UpDownArrow::kDown,
              enabled);
    DrawArrow(dc, {mid, r.top, r.right, r.bottom}, true, true, s->pressed == UpDownArrow::kUp,
              enabled);
  } else {
    const int mid = (r.top + r.bottom) / 2;
    DrawArrow(dc, {r.left, r.top, r.right, mid}, false, true, s->pressed == UpDownArrow::kUp,
              enabled);
    DrawArrow(dc, {r.left, mid, r.right, r.bottom}, false, false, s->pressed == UpDownArrow::kDown,
              enabled);
  }
}

void EndPress(HWND hwnd, UpDownState* s, bool tell) {
  if (s->pressed == UpDownArrow::kNone) return;
  // Cleared before anything is sent or capture is released. The WM_CAPTURECHANGED that follows
  // ReleaseCapture then finds no press and returns at once, so a release is told to the parent
  // only once.
  s->pressed = UpDownArrow::kNone;
  KillTimer(hwnd, kRepeatTimer);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (tell)
    SendMessageW(GetParent(hwnd), Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)),
                 reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  UpDownState* s = StateOf<UpDownState>(hwnd);
  // Messages can arrive before the state is attached or after it is detached; those get the
  // default handling.
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      Attach(hwnd, new UpDownState());
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE:
      // The automatic buddy is the sibling just before this window in the z-order.
      if (Style(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_NCDESTROY:
      Detach<UpDownState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
      // PaintUpDown fills both halves of the client area, so erasing first would only add flicker.
      return 1;
    case WM_ENABLE:
      if (!wParam) EndPress(hwnd, s, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      return PaintControl(hwnd, [&](HDC dc) { PaintUpDown(hwnd, dc, s); });
    case WM_GETDLGCODE:
      return (Style(hwnd) & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_LBUTTONDOWN: {
      const UpDownArrow arrow = ArrowAt(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (arrow == UpDownArrow::kNone) return 0;
      // Capture brings the button's release here even when the pointer has left the control.
      SetCapture(hwnd);
      // Set before Step, so that a press ended during the parent's handling is seen by the check
      // after it.
      s->pressed = arrow;
      s->pressedAt = GetTickCount();
      InvalidateRect(hwnd, nullptr, TRUE);
      Step(hwnd, s, arrow, Increment(s, 0));
      // The window is checked first because the state goes with it. A press that ended during the
      // step must not start the timer.
      if (IsWindow(hwnd) && s->pressed != UpDownArrow::kNone)
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && s->pressed != UpDownArrow::kNone) {
        // Setting the same timer id replaces the interval, so the first wait of 500 ms is followed
        // by repeats 100 ms apart.
        SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(hwnd, &at);
        // Off the pressed arrow the stepping pauses, but the timer and the held time run on, so
        // returning resumes at the faster step. The unsigned subtraction stays right when the tick
        // count wraps.
        if (ArrowAt(hwnd, at.x, at.y) == s->pressed)
          Step(hwnd, s, s->pressed, Increment(s, GetTickCount() - s->pressedAt));
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->pressed != UpDownArrow::kNone) {
        EndPress(hwnd, s, true);
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      EndPress(hwnd, s, false);
      return 0;
    case WM_KEYDOWN:
      if ((Style(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN ||
                                            wParam == VK_LEFT || wParam == VK_RIGHT)) {
        const bool up = wParam == VK_UP || wParam == VK_RIGHT;
        // Keys carry no held time, so each one takes the step for 0 ms; a held key repeats through
        // further WM_KEYDOWN messages.
        Step(hwnd, s, up ? UpDownArrow::kUp : UpDownArrow::kDown, Increment(s, 0));
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case UDM_SETRANGE:
      // Each half is a signed 16-bit number, lower in the high word: the cast to short turns
      // 0xFFFF into -1.
      s->lower = static_cast<short>(HIWORD(lParam));
      s->upper = static_cast<short>(LOWORD(lParam));
      s->pos = Clamp(s, s->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
      s->lower = static_cast<int>(static_cast<INT_PTR>(wParam));
      s->upper = static_cast<int>(lParam);
      s->pos = Clamp(s, s->pos);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = s->pos;
      // UDM_SETPOS carries a signed 16-bit position in the low word, while UDM_SETPOS32 uses the
      // full value.
      const int asked = message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam))
                                              : static_cast<int>(lParam);
      s->pos = Clamp(s, asked);
      ShowInBuddy(hwnd, s);
      // The old position is returned, for UDM_SETPOS as an unsigned word: -1 comes back as 65535.
      return message == UDM_SETPOS ? static_cast<WORD>(old) : old;
    }
    case UDM_GETPOS: {
      // The buddy is read first, so that a number typed there counts without a step.
      ReadBuddy(hwnd, s);
      return MAKELONG(static_cast<WORD>(s->pos), 0);
    }
    case UDM_GETPOS32:
      ReadBuddy(hwnd, s);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return s->pos;
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(hwnd, s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETACCEL: {
      const auto* accels = reinterpret_cast<const UDACCEL*>(lParam);
      // An empty list is refused and the accelerations in force stay.
      if (!accels || wParam == 0) return FALSE;
      s->accels.assign(accels, accels + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* out = reinterpret_cast<UDACCEL*>(lParam);
      const size_t n = std::min<size_t>(static_cast<size_t>(wParam), s->accels.size());
      if (out) std::copy_n(s->accels.begin(), n, out);
      // The full count is returned even when fewer were copied, so a caller can learn the size
      // needed by passing null.
      return static_cast<LRESULT>(s->accels.size());
    }
    case UDM_SETBASE: {
      // Zero reports a refusal and cannot be mistaken for an old base, which is 10 or 16.
      if (wParam != 10 && wParam != 16) return 0;
      const int old = s->base;
      s->base = static_cast<int>(wParam);
      ShowInBuddy(hwnd, s);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterUpDown() {
  RegisterControlClass(UPDOWN_CLASSW, UpDownProc, CS_PARENTDC, LoadCursorW(nullptr, IDC_ARROW),
                       -1);
}

// The namespace is unnamed, so RegisterUpDown can be reached from elsewhere only through the
// pointer given here.
const ClassRegistrar kUpDownRegistrar(&RegisterUpDown);

}  // namespace
}  // namespace winplat::controls
