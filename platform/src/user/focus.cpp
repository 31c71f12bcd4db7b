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
// previous foreground thread lets go of its active window on its own loop.
void TakeForeground(const Locked& locked, const std::shared_ptr<Window>& window,
                    const ThreadQueue& queue) {
  BringToTop(locked, window);
  auto previous = FindWindowObject(locked, State(locked).foreground);
  // Only a foreground window of a different thread needs the queued event. When both windows
  // belong to this thread, ActivateWindow sends the old one its deactivation messages directly.
  // The event has a null target, which ResolveInput reads as "give up the active window".
  if (previous && previous->threadId != queue.threadId) {
    if (auto other = previous->queue.lock()) {
      other->input.push_back(
          InputEvent{WM_ACTIVATE, nullptr, 0, State(locked).cursor, GetTickCount()});
      Signal(locked, *other, QS_KEY);
    }
  }
  State(locked).foreground = window->hwnd;
}

}  // namespace

// Clears the foreground and queues a targetless WM_ACTIVATE to the thread that had it. The
// clearing matters for the event too: ResolveInput ignores such an event while the foreground
// window still belongs to the receiving thread.
void DropForeground() {
  Locked locked;
  auto previous = FindWindowObject(locked, State(locked).foreground);
  State(locked).foreground = nullptr;
  if (!previous) return;
  if (auto queue = previous->queue.lock()) {
    queue->input.push_back(
        InputEvent{WM_ACTIVATE, nullptr, 0, State(locked).cursor, GetTickCount()});
    Signal(locked, *queue, QS_KEY);
  }
}

// Works on the calling thread's queue, so a non-null `hwnd` must be a window of this thread; null
// leaves the thread with no active window. The state changes under the lock and the messages go
// out after it is released, because window procedures may call back into functions that take it.
void ActivateWindow(HWND hwnd, WORD how) {
  auto queue = CurrentQueue();
  HWND old;
  bool oldMinimized = false, newMinimized = false;
  bool took = false;
  {
    Locked locked;
    old = queue->active;
    if (old == hwnd) {
      // Still active on this thread, but another thread may have taken the foreground since.
      if (auto w = FindWindowObject(locked, hwnd); w && State(locked).foreground != hwnd) {
        TakeForeground(locked, w, *queue);
        took = true;
      }
    } else {
      // If the old window is gone it becomes null here, so it is sent no messages and the new
      // window does not get a dead handle in its WM_ACTIVATE.
      if (auto w = FindWindowObject(locked, old)) oldMinimized = w->minimized;
      else old = nullptr;
      queue->active = hwnd;
      if (auto w = FindWindowObject(locked, hwnd)) {
        newMinimized = w->minimized;
        TakeForeground(locked, w, *queue);
        took = true;
      }
    }
  }
  // Recorded only when this call took the foreground, and outside the lock.
  if (took) window_registry::RecordForeground(hwnd);
  if (old == hwnd) return;
  // The old window is deactivated before the new one hears of its activation. The low word of
  // wParam says how, the high word whether the window is minimised: a click on a minimised window
  // gives MAKEWPARAM(2, 1) = 0x00010002.
  if (old) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, oldMinimized),
                 reinterpret_cast<LPARAM>(hwnd));
  }
  if (hwnd) {
    SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, newMinimized), reinterpret_cast<LPARAM>(old));
  } else {
    // With no active window left the thread gives up its keyboard focus as well, so the window
    // that had it gets WM_KILLFOCUS.
    SetFocus(nullptr);
  }
}

}  // namespace winplat::user

using namespace winplat::user;

// Activates the top-level window first if need be, then moves the focus. The lock is dropped
// around every message, and the state is read afresh afterwards because handlers may have changed
// the focus or destroyed a window. A null `hwnd` just clears the focus.
HWND SetFocus(HWND hwnd) {
  auto queue = CurrentQueue();
  HWND top = nullptr;
  {
    Locked locked;
    if (hwnd) {
      auto window = LiveWindow(locked, hwnd);
      if (!window) return nullptr;
      // The focus belongs to a thread's queue, so a window of another thread is refused.
      if (window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      auto t = TopLevelOf(locked, window);
      if (queue->active != t->hwnd) top = t->hwnd;
    }
  }
  if (top) ActivateWindow(top, WA_ACTIVE);
  HWND old;
  {
    Locked locked;
    old = queue->focus;
    // Handlers run by the activation above may have set this focus already; returning here spares
    // the window a second WM_SETFOCUS.
    if (old == hwnd) return old;
    if (!FindWindowObject(locked, old)) old = nullptr;
  }
  if (old) {
    SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  {
    Locked locked;
    // The WM_KILLFOCUS handler may have destroyed the window about to get the focus, and the queue
    // must not be left pointing at it.
    if (hwnd && !FindWindowObject(locked, hwnd)) return old;
    queue->focus = hwnd;
  }
  if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  auto queue = CurrentQueue();
  Locked locked;
  return queue->focus;
}

// A child handle stands for its top-level window. Null is returned for a refused window and also
// when nothing was active before, so the result alone does not tell failure from success.
HWND SetActiveWindow(HWND hwnd) {
  auto queue = CurrentQueue();
  HWND old;
  {
    Locked locked;
    old = queue->active;
    if (hwnd) {
      auto window = LiveWindow(locked, hwnd);
      if (!window) return nullptr;
      if (window->threadId != GetCurrentThreadId()) return nullptr;
      hwnd = TopLevelOf(locked, window)->hwnd;
    }
  }
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  auto queue = CurrentQueue();
  Locked locked;
  return queue->active;
}

// Three cases: a window of another process is handed over remotely, one of another thread is
// activated through its queue, and one of this thread is activated directly.
BOOL SetForegroundWindow(HWND hwnd) {
  if (agent::IsOtherProcess(hwnd)) {
    // One foreground window for the machine: this process's lets go of it.
    if (!remote::Foreground(hwnd)) return FALSE;
    DropForeground();
    window_registry::RecordForeground(hwnd);
    return TRUE;
  }
  bool ownThread;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return FALSE;
    auto top = TopLevelOf(locked, window);
    hwnd = top->hwnd;
    ownThread = top->threadId == GetCurrentThreadId();
    // The foreground and z-order change at once, but the active window lives in the other thread's
    // queue. That thread activates it when ResolveInput takes this event, whose target is set.
    if (!ownThread) {
      auto queue = top->queue.lock();
      if (!queue) return FALSE;
      State(locked).foreground = top->hwnd;
      BringToTop(locked, top);
      queue->input.push_back(
          InputEvent{WM_ACTIVATE, top->hwnd, 0, State(locked).cursor, GetTickCount()});
      Signal(locked, *queue, QS_KEY);
    }
  }
  // Read before either branch below overwrites the record, or the process that loses the
  // foreground could no longer be found.
  const HWND previous = window_registry::RecordedForeground();
  if (ownThread) ActivateWindow(hwnd, WA_ACTIVE);
  else window_registry::RecordForeground(hwnd);
  // A window of another process that had the foreground loses it.
  if (previous && previous != hwnd && agent::IsOtherProcess(previous))
    remote::LoseForeground(previous);
  return TRUE;
}

HWND GetForegroundWindow() {
  {
    Locked locked;
    if (State(locked).foreground) return State(locked).foreground;
  }
  // This process has none: the machine's, when it is another process's live window.
  HWND recorded = window_registry::RecordedForeground();
  // The record may name a window that has gone since, or one of this process, which has just been
  // found to have no foreground; both give null.
  if (!agent::IsOtherProcess(recorded) || !window_registry::Find(recorded)) return nullptr;
  return recorded;
}

// A top-level window ends up in BringToTop; a child becomes the first of its siblings.
BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled, ownThread, hadFocus = false;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return FALSE;
    wasDisabled = (window->style & WS_DISABLED) != 0;
    // No change, no messages: enabling an enabled window compares false with false and returns
    // FALSE.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) window->style &= ~static_cast<DWORD>(WS_DISABLED);
    else window->style |= WS_DISABLED;
    ownThread = window->threadId == GetCurrentThreadId();
    // SetFocus(nullptr) acts on the calling thread's queue, so the focus is looked at only for a
    // window of this thread. The walk up from the focus window also catches focus held by a
    // descendant of the disabled window.
    if (ownThread && !enable) {
      auto queue = window->queue.lock();
      if (queue && queue->focus) {
        auto focus = FindWindowObject(locked, queue->focus);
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

// Looks at the window's own style only; a disabled ancestor does not count.
BOOL IsWindowEnabled(HWND hwnd) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

// The capture is one slot shared by all threads of the process, unlike focus and active window,
// which each queue keeps for itself.
HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window || window->threadId != GetCurrentThreadId()) return nullptr;
    old = State(locked).capture;
    auto previous = FindWindowObject(locked, old);
    // A holder on another thread is replaced, but it is reported to the caller as null and gets no
    // WM_CAPTURECHANGED.
    if (previous && previous->threadId != GetCurrentThreadId()) old = nullptr;
    State(locked).capture = hwnd;
  }
  if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    Locked locked;
    old = State(locked).capture;
    auto window = FindWindowObject(locked, old);
    // A capture held by another thread stays in place, and the call still returns TRUE.
    if (!window || window->threadId != GetCurrentThreadId()) return TRUE;
    // Cleared before the message is sent, so a handler that calls GetCapture already sees none.
    State(locked).capture = nullptr;
  }
  SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  Locked locked;
  auto window = FindWindowObject(locked, State(locked).capture);
  return window && window->threadId == GetCurrentThreadId() ? window->hwnd : nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Locked locked;
  UserState& state = State(locked);
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = state.mouseTracked ? TME_LEAVE : 0;
    track->hwndTrack = state.mouseTracked;
    return TRUE;
  }
  if (track->dwFlags & TME_CANCEL) {
    if (state.mouseTracked == track->hwndTrack) state.mouseTracked = nullptr;
    return TRUE;
  }
  auto window = LiveWindow(locked, track->hwndTrack);
  if (!window) return FALSE;
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;
  // With the cursor already outside the client area the leave is posted at once and nothing is
  // armed.
  if (!Contains(ScreenClientRect(locked, *window), state.cursor)) {
    if (auto queue = window->queue.lock()) {
      queue->posted.push_back(MSG{window->hwnd, WM_MOUSELEAVE, 0, 0, GetTickCount(), state.cursor});
      Signal(locked, *queue, QS_POSTMESSAGE);
    }
    return TRUE;
  }
  // Armed for one leave only: ResolveInput posts WM_MOUSELEAVE and clears this when the mouse
  // reaches another window or the non-client area. Arming a second window replaces the first.
  state.mouseTracked = window->hwnd;
  return TRUE;
}
