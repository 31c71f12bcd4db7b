// Mouse and keyboard input: queued to the thread of the window it reaches, resolved to a
// window there (hit testing, capture, activation, double-clicks) when it is taken.
#include "user/geometry.h"
#include "user/user_state.h"

#include <winplat/kernel.h>

#include <cstdlib>

namespace winplat::user {
namespace {

bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// The window under the point inside `top`, asking each candidate's WM_NCHITTEST.
std::shared_ptr<Window> HitWindow(std::shared_ptr<Window> top, POINT screen, LRESULT& hit) {
  const DWORD self = GetCurrentThreadId();
  auto ask = [&](const std::shared_ptr<Window>& w) -> LRESULT {
    // Only windows of the calling thread have their procedure called; others count as plain client
    // area.
    if (w->threadId != self) return HTCLIENT;
    return CallProc(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  };
  auto current = top;
  hit = ask(current);
  for (;;) {
    // A caption, border or other non-client hit settles it: children are tried only below the
    // client area.
    if (hit != HTCLIENT) return current;
    std::vector<std::shared_ptr<Window>> candidates;
    {
      // Children are collected under the lock but asked after it is released, since their handlers
      // may run code that changes the list. The shared pointers keep the candidates alive
      // meanwhile.
      Locked locked;
      if (current->destroyed) return nullptr;
      for (auto& child : current->children) {
        if (child->destroying || !(child->style & WS_VISIBLE) || (child->style & WS_DISABLED))
          continue;
        if (Contains(ScreenWindowRect(locked, *child), screen)) candidates.push_back(child);
      }
    }
    std::shared_ptr<Window> next;
    LRESULT nextHit = HTNOWHERE;
    for (auto& child : candidates) {
      LRESULT h = ask(child);
      // A child that declines lets the next sibling below it try. If all decline, the parent keeps
      // the hit.
      if (h == HTTRANSPARENT || h == HTNOWHERE) continue;
      next = child;
      nextHit = h;
      break;
    }
    if (!next) return current;
    current = next;
    hit = nextHit;
  }
}

std::shared_ptr<ThreadQueue> KeyboardQueue(const Locked& locked) {
  UserState& state = State(locked);
  auto window = FindWindowObject(locked, state.foreground);
  if (!window) {
    // Without a foreground window, keys go to the first visible window in the z-order.
    for (auto& w : state.zOrder)
      if (auto p = w.lock(); p && (p->style & WS_VISIBLE)) {
        window = p;
        break;
      }
  }
  return window ? window->queue.lock() : nullptr;
}

DWORD Queue(const Locked& locked, const std::shared_ptr<ThreadQueue>& queue,
            const InputEvent& event, DWORD bits) {
  // Zero means the input was dropped; otherwise the result is the id of the thread that will take
  // it.
  if (!queue || queue->dead) return 0;
  queue->input.push_back(event);
  Signal(locked, *queue, bits);
  return queue->threadId;
}

}  // namespace

// Picks only the thread that gets the event: the capture window's top-level window decides, or
// else the one under the point. The exact window is found in ResolveInput. The cursor is updated
// even when no window takes the event.
DWORD PostMouseInput(POINT screen, UINT message, WPARAM keys) {
  Locked locked;
  UserState& state = State(locked);
  state.cursor = screen;
  std::shared_ptr<Window> top;
  if (auto capture = FindWindowObject(locked, state.capture)) top = TopLevelOf(locked, capture);
  else top = TopLevelAt(locked, screen);
  if (!top) return 0;
  return Queue(locked, top->queue.lock(),
               InputEvent{message, top->hwnd, keys, screen, GetTickCount()},
               message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
}

DWORD PostKeyInput(UINT vk, bool down) {
  Locked locked;
  // The target stays null because the focus may move before the event is taken; ResolveInput looks
  // it up then.
  return Queue(locked, KeyboardQueue(locked),
        InputEvent{down ? static_cast<UINT>(WM_KEYDOWN) : static_cast<UINT>(WM_KEYUP), nullptr, vk,
                   State(locked).cursor, GetTickCount()},
        QS_KEY);
}

DWORD PostCharInput(WCHAR ch) {
  Locked locked;
  return Queue(locked, KeyboardQueue(locked),
               InputEvent{WM_CHAR, nullptr, ch, State(locked).cursor, GetTickCount()}, QS_KEY);
}

DWORD PostWheelInput(int delta) {
  Locked locked;
  // The cast to WORD keeps a negative delta as 16 bits: -120 becomes 0xFF88, which ResolveInput
  // moves to the high word as 0xFF880000.
  return Queue(locked, KeyboardQueue(locked),
               InputEvent{WM_MOUSEWHEEL, nullptr, static_cast<WPARAM>(static_cast<WORD>(delta)),
                          State(locked).cursor, GetTickCount()},
               QS_MOUSEBUTTON);
}

// Runs on the thread that takes the event. True means `msg` is ready to deliver; false means the
// event was used up here or has no window to go to. Handlers called on the way may destroy
// windows, so handles are checked again after them.
bool ResolveInput(const InputEvent& event, MSG& msg) {
  auto queue = CurrentQueue();
  if (event.message == WM_ACTIVATE) {
    if (!event.target) {
      {
        Locked locked;
        auto foreground = FindWindowObject(locked, State(locked).foreground);
        // Still the foreground thread's business: another thread took the activation.
        if (foreground && foreground->threadId == queue->threadId) return false;
      }
      ActivateWindow(nullptr, WA_INACTIVE);
    } else if (IsWindow(event.target)) {
      ActivateWindow(event.target, WA_ACTIVE);
    }
    return false;
  }
  if (event.message == WM_MOUSEWHEEL) {
    // The focus window's, whatever is under the cursor.
    Locked locked;
    HWND target = queue->focus ? queue->focus : queue->active;
    if (!FindWindowObject(locked, target)) return false;
    msg = MSG{target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(event.wParam)),
              MAKELPARAM(event.screen.x, event.screen.y), event.time, event.screen};
    return true;
  }
  if (event.message == WM_KEYDOWN || event.message == WM_KEYUP || event.message == WM_CHAR) {
    Locked locked;
    HWND target = queue->focus ? queue->focus : queue->active;
    if (!FindWindowObject(locked, target)) return false;
    const bool up = event.message == WM_KEYUP;
    // Key state changes when the event is taken, not when it is posted. WM_CHAR is left out
    // because its wParam is a character, not a virtual key.
    if (event.message != WM_CHAR) State(locked).keys[event.wParam & 0xFF] = !up;
    // A repeat count of 1; a release adds the previous-state and transition bits, giving
    // 0xC0000001.
    LPARAM bits = 1;
    if (up) bits |= static_cast<LPARAM>(0xC0000000u);
    msg = MSG{target, event.message, event.wParam, bits, event.time, event.screen};
    return true;
  }
  // Mouse input.
  std::shared_ptr<Window> target;
  std::shared_ptr<Window> top;
  LRESULT hit = HTCLIENT;
  bool captured = false;
  {
    Locked locked;
    UserState& state = State(locked);
    // Button state is updated before any of the returns below, so a release that no window
    // receives still clears it.
    if (event.message == WM_LBUTTONDOWN) state.keys[VK_LBUTTON] = true;
    if (event.message == WM_LBUTTONUP) state.keys[VK_LBUTTON] = false;
    if (event.message == WM_RBUTTONDOWN) state.keys[VK_RBUTTON] = true;
    if (event.message == WM_RBUTTONUP) state.keys[VK_RBUTTON] = false;
    auto capture = FindWindowObject(locked, state.capture);
    if (capture && capture->threadId == queue->threadId) {
      target = capture;
      captured = true;
    } else {
      top = FindWindowObject(locked, event.target);
      // The window may have moved or been hidden since the event was queued, so the point is
      // looked up again. If it now belongs to another thread, the event is dropped.
      if (!top || !(top->style & WS_VISIBLE) ||
          !Contains(ScreenWindowRect(locked, *top), event.screen))
        top = TopLevelAt(locked, event.screen);
      if (!top || top->threadId != queue->threadId) return false;
      // A disabled window (the owner of a modal dialog) takes no input.
      if (top->style & WS_DISABLED) return false;
    }
  }
  if (!captured) {
    target = HitWindow(top, event.screen, hit);
    if (!target) return false;
  }
  const HWND hwnd = target->hwnd;
  {
    Locked locked;
    UserState& state = State(locked);
    // Reaching another window or the tracked window's non-client area ends the tracking, and the
    // leave is posted once.
    if (state.mouseTracked && (state.mouseTracked != hwnd || hit != HTCLIENT)) {
      if (auto tracked = FindWindowObject(locked, state.mouseTracked)) {
        if (auto q = tracked->queue.lock()) {
          q->posted.push_back(MSG{tracked->hwnd, WM_MOUSELEAVE, 0, 0, event.time, event.screen});
          Signal(locked, *q, QS_POSTMESSAGE);
        }
      }
      state.mouseTracked = nullptr;
    }
    state.mouseOver = hwnd;
  }
  UINT message = event.message;
  if (IsButtonDown(message)) {
    HWND topHandle = GetAncestor(hwnd, GA_ROOT);
    if (topHandle && GetActiveWindow() != topHandle) {
      // The window may decline activation, swallow the click, or both. The MA_ACTIVATEANDEAT
      // answer activates the top-level window and still drops the press.
      LRESULT r = SendMessageW(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(topHandle),
                               MAKELPARAM(hit, message));
      if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) ActivateWindow(topHandle, WA_CLICKACTIVE);
      if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return false;
    }
  }
  if (!IsWindow(hwnd)) return false;
  SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, message));
  {
    Locked locked;
    if (IsButtonDown(message)) {
      const bool dblclks = target->windowClass && (target->windowClass->style & CS_DBLCLKS);
      // A press repeats the last one if window and button match, it comes within the double-click
      // time and is at most 2 pixels away on each axis: after (50, 50), (52, 49) counts and (53,
      // 50) does not.
      const bool again = queue->lastClickWindow == hwnd && queue->lastClickMessage == message &&
                         event.time - queue->lastClickTime <= GetDoubleClickTime() &&
                         std::abs(event.screen.x - queue->lastClickPoint.x) <= 2 &&
                         std::abs(event.screen.y - queue->lastClickPoint.y) <= 2;
      // Client double-clicks need CS_DBLCLKS; non-client ones do not.
      if (again && (dblclks || hit != HTCLIENT)) {
        message += 2;  // WM_xBUTTONDOWN -> WM_xBUTTONDBLCLK
        // Forgotten so that a third quick press starts a new pair instead of making another
        // double-click.
        queue->lastClickWindow = nullptr;
      } else {
        queue->lastClickWindow = hwnd;
        queue->lastClickMessage = message;
        queue->lastClickTime = event.time;
        queue->lastClickPoint = event.screen;
      }
    }
    // A captured window gets client coordinates even for points outside it, and they may be
    // negative: screen (90, 120) with a client origin of (100, 100) gives (-10, 20).
    if (captured || hit == HTCLIENT) {
      RECT client = ScreenClientRect(locked, *target);
      msg = MSG{hwnd, message, event.wParam,
                MAKELPARAM(event.screen.x - client.left, event.screen.y - client.top), event.time,
                event.screen};
    } else {
      // The non-client messages follow the same order as the client ones, so the offset carries
      // over: WM_LBUTTONDOWN 0x201 becomes 0x201 - 0x200 + 0xA0 = 0xA1. The hit code replaces the
      // key state, and the point stays in screen coordinates.
      msg = MSG{hwnd, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                MAKELPARAM(event.screen.x, event.screen.y), event.time, event.screen};
    }
  }
  return true;
}

}  // namespace winplat::user
