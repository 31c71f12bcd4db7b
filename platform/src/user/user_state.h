// The user area's own state: classes, the window table, per-thread queues. Internal to user/.
//
// The user lock is the kernel's WaitLock(), so that a queue's readiness can be checked by the
// kernel's waits (MsgWaitForMultipleObjects waits on handles and the queue at once). What needs
// it held takes the caller's Locked (window_internal.h).
#pragma once

#include "core/rect.h"
#include "kernel/waitable.h"
#include "user/window_internal.h"

#include <chrono>
#include <deque>
#include <unordered_map>

namespace winplat::user {

struct WindowClass {
  std::u16string name;  // as registered
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::vector<BYTE> extra;
  bool global = false;
};

struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::weak_ptr<ThreadQueue> sender;  // null for SendNotifyMessageW
  bool replied = false;
  LRESULT result = 0;
};

// Mouse or keyboard input before it is resolved to a window on the receiving thread.
struct InputEvent {
  // WM_MOUSEMOVE, WM_[LRM]BUTTON*, WM_KEYDOWN/UP, WM_CHAR; or WM_ACTIVATE: activate `target`
  // on its thread (SetForegroundWindow from another thread).
  UINT message = 0;
  HWND target = nullptr;
  WPARAM wParam = 0;
  POINT screen{};
  DWORD time = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  std::chrono::nanoseconds due{};
  bool fired = false;  // due and not yet retrieved as WM_TIMER
};

class ThreadQueue : public Waitable {
 public:
  explicit ThreadQueue(DWORD id) : threadId(id) {}

  // WaitLock() held (by the kernel's wait, which has no Locked): new input of the waited-for
  // kinds, a reply, or an internal wake-up.
  bool TryReserve(DWORD) override {
    return (changeBits & waitMask) != 0 || (waitReply && replyArrived) || internalWake;
  }

  const DWORD threadId;
  // Everything below is guarded by the user lock.
  bool dead = false;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  DWORD changeBits = 0;  // QS_ bits of what arrived since the last GetMessageW/PeekMessageW
  DWORD waitMask = 0;
  bool waitReply = false;
  bool replyArrived = false;
  bool internalWake = false;
  bool waitingInLoop = false;  // blocked in a message loop's wait (WaitThreadIdle)
  std::vector<std::shared_ptr<SentMessage>> handling;  // sent messages being handled, innermost last
  std::vector<std::weak_ptr<Window>> topLevels;  // this thread's top-level windows
  HWND focus = nullptr;
  HWND active = nullptr;
  MSG last{};  // GetMessageTime, GetMessagePos
  // Double-click detection.
  HWND lastClickWindow = nullptr;
  UINT lastClickMessage = 0;
  DWORD lastClickTime = 0;
  POINT lastClickPoint{};
};

struct UserState {
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
  std::vector<std::weak_ptr<Window>> zOrder;  // top-level windows of the process, top first
  uint64_t nextWindow = 1;
  ATOM nextAtom = 0xC000;
  HWND foreground = nullptr;
  POINT cursor{960, 540};
  HCURSOR currentCursor = nullptr;
  HWND mouseTracked = nullptr;  // TrackMouseEvent(TME_LEAVE)
  HWND mouseOver = nullptr;     // the window the last mouse message went to
  HWND capture = nullptr;
  bool keys[256] = {};
  std::shared_ptr<Window> desktop;
};

UserState& State(const Locked&);

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// A thread's queue or null.
std::shared_ptr<ThreadQueue> QueueOfThread(const Locked&, DWORD threadId);
// Marks new input of `bits` and wakes the queue's thread.
void Signal(const Locked&, ThreadQueue& queue, DWORD bits);

// A live window, or null with ERROR_INVALID_WINDOW_HANDLE set.
std::shared_ptr<Window> LiveWindow(const Locked&, HWND hwnd);

// Calls the window's current procedure on this thread (lock not held).
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whether any window of the thread needs WM_PAINT, and which (pre-order): of `filter` or its
// descendants when it is given.
HWND WindowNeedingPaint(const Locked&, ThreadQueue& queue, HWND filter);

// Input resolution on the receiving thread: turns a raw event into a message for a window,
// sending WM_NCHITTEST, WM_MOUSEACTIVATE and activating as it goes. False when the event is
// swallowed. Lock not held.
bool ResolveInput(const InputEvent& event, MSG& msg);

// Helpers over rectangles of the user area.
using winplat::Empty;
using winplat::Intersect;
inline bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Handles of the windows of a subtree, parent before children.
void CollectSubtree(const Locked&, const std::shared_ptr<Window>& root,
                    std::vector<std::shared_ptr<Window>>& out);

// Destroys every window of a thread that ended, without messages.
void DropThreadWindows(const Locked&, ThreadQueue& queue);

// Activation and focus on the calling thread (the window's); lock not held.
void ActivateWindow(HWND hwnd, WORD how);
HWND FocusWindow(HWND hwnd);

// Moves the window's surface rectangle (top-level) after its geometry changed.
void ResizeSurface(const Locked&, Window& window);

// The internal wake of the calling thread's loop after it changes its own timers.
void WakeQueue(const Locked&, ThreadQueue& queue);

// Internal forms of the public calls, for code that holds the lock.
// IsChild: whether `parent` is an ancestor of `hwnd`.
bool IsChildOf(const Locked&, HWND parent, HWND hwnd);

}  // namespace winplat::user
