// Activation, focus, enabling, capture and mouse tracking.
#include "user/agent.h"
#include "user/agent_calls.h"
#include "user/geometry.h"
#include "user/registry.h"
#include "user/user_state.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

namespace winplat::user {

namespace {

// Makes `window`, of the calling thread, the foreground window and brings it to the top; the
// previous foreground thread lets go of its active window on its own loop. Under UserLock.
void TakeForeground(const std::shared_ptr<Window>& window, const ThreadQueue& queue) {
  BringToTop(window);
  auto previous = FindWindowObject(State().foreground);
  if (previous && previous->threadId != queue.threadId) {
    if (auto other = previous->queue.lock()) {
      other->input.push_back(InputEvent{WM_ACTIVATE, nullptr, 0, State().cursor, GetTickCount()});
      Signal(*other, QS_KEY);
    }
  }
  State().foreground = window->hwnd;
}

}  // namespace

void DropForeground() {
  std::lock_guard lock(UserLock());
  auto previous = FindWindowObject(State().foreground);
  State().foreground = nullptr;
  if (!previous) return;
  if (auto queue = previous->queue.lock()) {
    queue->input.push_back(InputEvent{WM_ACTIVATE, nullptr, 0, State().cursor, GetTickCount()});
    Signal(*queue, QS_KEY);
  }
}

void ActivateWindow(HWND hwnd, WORD how) {
  auto queue = CurrentQueue();
  HWND old;
  bool oldMinimized = false, newMinimized = false;
  bool took = false;
  {
    std::lock_guard lock(UserLock());
    old = queue->active;
    if (old == hwnd) {
      // Still active on this thread, but another thread may have taken the foreground since.
      if (auto w = FindWindowObject(hwnd); w && State().foreground != hwnd) {
        TakeForeground(w, *queue);
        took = true;
      }
    } else {
      if (auto w = FindWindowObject(old)) oldMinimized = w->minimized;
      else old = nullptr;
      queue->active = hwnd;
      if (auto w = FindWindowObject(hwnd)) {
        newMinimized = w->minimized;
        TakeForeground(w, *queue);
        took = true;
      }
    }
  }
  if (took) registry::RecordForeground(hwnd);
  if (old == hwnd) return;
  if (old) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, oldMinimized),
                 reinterpret_cast<LPARAM>(hwnd));
  }
  if (hwnd) {
    SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, newMinimized), reinterpret_cast<LPARAM>(old));
  } else {
    SetFocus(nullptr);
  }
}

}  // namespace winplat::user

using namespace winplat::user;

HWND SetFocus(HWND hwnd) {
  auto queue = CurrentQueue();
  HWND top = nullptr;
  {
    std::lock_guard lock(UserLock());
    if (hwnd) {
      auto window = LiveWindow(hwnd);
      if (!window) return nullptr;
      if (window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      auto t = TopLevelOf(window);
      if (queue->active != t->hwnd) top = t->hwnd;
    }
  }
  if (top) ActivateWindow(top, WA_ACTIVE);
  HWND old;
  {
    std::lock_guard lock(UserLock());
    old = queue->focus;
    if (old == hwnd) return old;
    if (!FindWindowObject(old)) old = nullptr;
  }
  if (old) {
    SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  {
    std::lock_guard lock(UserLock());
    if (hwnd && !FindWindowObject(hwnd)) return old;
    queue->focus = hwnd;
  }
  if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  auto queue = CurrentQueue();
  std::lock_guard lock(UserLock());
  return queue->focus;
}

HWND SetActiveWindow(HWND hwnd) {
  auto queue = CurrentQueue();
  HWND old;
  {
    std::lock_guard lock(UserLock());
    old = queue->active;
    if (hwnd) {
      auto window = LiveWindow(hwnd);
      if (!window) return nullptr;
      if (window->threadId != GetCurrentThreadId()) return nullptr;
      hwnd = TopLevelOf(window)->hwnd;
    }
  }
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  auto queue = CurrentQueue();
  std::lock_guard lock(UserLock());
  return queue->active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (agent::IsOtherProcess(hwnd)) {
    // One foreground window for the machine: this process's lets go of it.
    if (!remote::Foreground(hwnd)) return FALSE;
    DropForeground();
    registry::RecordForeground(hwnd);
    return TRUE;
  }
  bool ownThread;
  {
    std::lock_guard lock(UserLock());
    auto window = LiveWindow(hwnd);
    if (!window) return FALSE;
    auto top = TopLevelOf(window);
    hwnd = top->hwnd;
    ownThread = top->threadId == GetCurrentThreadId();
    if (!ownThread) {
      auto queue = top->queue.lock();
      if (!queue) return FALSE;
      State().foreground = top->hwnd;
      BringToTop(top);
      queue->input.push_back(InputEvent{WM_ACTIVATE, top->hwnd, 0, State().cursor, GetTickCount()});
      Signal(*queue, QS_KEY);
    }
  }
  const HWND previous = registry::RecordedForeground();
  if (ownThread) ActivateWindow(hwnd, WA_ACTIVE);
  else registry::RecordForeground(hwnd);
  // A window of another process that had the foreground loses it.
  if (previous && previous != hwnd && agent::IsOtherProcess(previous))
    remote::LoseForeground(previous);
  return TRUE;
}

HWND GetForegroundWindow() {
  {
    std::lock_guard lock(UserLock());
    if (State().foreground) return State().foreground;
  }
  // This process has none: the machine's, when it is another process's live window.
  HWND recorded = registry::RecordedForeground();
  if (!agent::IsOtherProcess(recorded) || !registry::Find(recorded)) return nullptr;
  return recorded;
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled, ownThread, hadFocus = false;
  {
    std::lock_guard lock(UserLock());
    auto window = LiveWindow(hwnd);
    if (!window) return FALSE;
    wasDisabled = (window->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) window->style &= ~static_cast<DWORD>(WS_DISABLED);
    else window->style |= WS_DISABLED;
    ownThread = window->threadId == GetCurrentThreadId();
    if (ownThread && !enable) {
      auto queue = window->queue.lock();
      if (queue && queue->focus) {
        auto focus = FindWindowObject(queue->focus);
        for (auto w = focus; w; w = w->parent.lock())
          if (w == window) hadFocus = true;
      }
    }
  }
  if (hadFocus) SetFocus(nullptr);
  if (!enable) SendMessageW(hwnd, WM_CANCELMODE, 0, 0);
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  std::lock_guard lock(UserLock());
  auto window = LiveWindow(hwnd);
  return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    std::lock_guard lock(UserLock());
    auto window = LiveWindow(hwnd);
    if (!window || window->threadId != GetCurrentThreadId()) return nullptr;
    old = State().capture;
    auto previous = FindWindowObject(old);
    if (previous && previous->threadId != GetCurrentThreadId()) old = nullptr;
    State().capture = hwnd;
  }
  if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard lock(UserLock());
    old = State().capture;
    auto window = FindWindowObject(old);
    if (!window || window->threadId != GetCurrentThreadId()) return TRUE;
    State().capture = nullptr;
  }
  SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lock(UserLock());
  auto window = FindWindowObject(State().capture);
  return window && window->threadId == GetCurrentThreadId() ? window->hwnd : nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(UserLock());
  UserState& state = State();
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = state.mouseTracked ? TME_LEAVE : 0;
    track->hwndTrack = state.mouseTracked;
    return TRUE;
  }
  if (track->dwFlags & TME_CANCEL) {
    if (state.mouseTracked == track->hwndTrack) state.mouseTracked = nullptr;
    return TRUE;
  }
  auto window = LiveWindow(track->hwndTrack);
  if (!window) return FALSE;
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;
  if (!Contains(ScreenClientRect(*window), state.cursor)) {
    if (auto queue = window->queue.lock()) {
      queue->posted.push_back(MSG{window->hwnd, WM_MOUSELEAVE, 0, 0, GetTickCount(), state.cursor});
      Signal(*queue, QS_POSTMESSAGE);
    }
    return TRUE;
  }
  state.mouseTracked = window->hwnd;
  return TRUE;
}
