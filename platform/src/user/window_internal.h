// The window objects and the input entry points that the dialog manager, the controls and
// the test API use. Internal to winplat.
//
// Every window's state is guarded by the user lock; no window procedure is ever called with it
// held, and every window procedure runs on its window's thread.
#pragma once

#include <winplat/user.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace winplat::gdi {
struct Surface;
}

namespace winplat::user {

struct WindowClass;
class ThreadQueue;

// The user lock, the kernel's wait lock, guards every window, class and queue field below. It
// is never held while a window procedure, a GDI call that may block, or a wait runs, and never
// taken twice by one thread (it is not recursive): the public calls take it, so none is made
// under it.
//
// Holding a Locked is holding the lock. What needs the lock held takes the caller's Locked,
// so the compiler shows that the caller holds it; code that holds it uses the internal form of
// a public call (IsChild: IsChildOf).
class Locked {
 public:
  Locked();
  ~Locked();
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

struct Window {
  HWND hwnd = nullptr;
  DWORD threadId = 0;
  DWORD processId = 0;
  std::weak_ptr<ThreadQueue> queue;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;  // GWLP_ID of a child; the menu of a top-level window
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;  // cbWndExtra bytes (DWLP_* of dialogs live here)
  std::u16string text;
  std::weak_ptr<Window> parent;  // null for top-level windows
  std::weak_ptr<Window> owner;
  std::vector<std::shared_ptr<Window>> children;  // z-order, top first
  // In the parent's client coordinates (the screen's for top-level windows).
  RECT windowRect{};
  RECT clientRect{};
  HFONT font = nullptr;  // WM_SETFONT of DefWindowProcW
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  RECT updateRect{};  // client coordinates; empty when valid
  bool updateErase = false;
  bool updateFrame = false;
  bool destroying = false;    // it or an ancestor is being destroyed; resolves until WM_NCDESTROY
  bool destroyStarted = false;  // its own WM_DESTROY is sent or due: DestroyWindow is done with it
  bool destroyed = false;     // the handle no longer resolves
  bool creating = true;       // until CreateWindowExW returns
  bool minimized = false;
  RECT restoreRect{};         // window rectangle before minimising
  RECT normalRect{};          // window rectangle before maximising
  HMENU systemMenu = nullptr;
  std::shared_ptr<gdi::Surface> surface;  // top-level windows only
};

// The live window a handle names, or null (destroyed, unknown, another process's).
std::shared_ptr<Window> FindWindowObject(const Locked&, HWND hwnd);

// The top-level window of `window` (itself when it is one).
std::shared_ptr<Window> TopLevelOf(const Locked&, const std::shared_ptr<Window>& window);

// Input as a user gives it, from any thread. The message is queued to the thread of the
// window it reaches and handled by that thread's message loop.
// A mouse message (WM_MOUSEMOVE, WM_[LRM]BUTTON{DOWN,UP}) at a screen point: the capture
// window gets it when there is one; else the top-level window under the point and, inside
// it, the child under the point (disabled children skipped, HTTRANSPARENT honoured), with
// WM_MOUSEACTIVATE, activation and focus as Windows gives them. Double-clicks arise from
// two presses within GetDoubleClickTime() on a CS_DBLCLKS class. `keys` are the MK_ bits.
// Each returns the thread the input was queued to, 0 when it reached no window.
DWORD PostMouseInput(POINT screen, UINT message, WPARAM keys);
// A key press or release for the focus window of the foreground window's thread (the
// active window when nothing has the focus). TranslateMessage makes WM_CHAR of it.
DWORD PostKeyInput(UINT vk, bool down);
// A typed character (WM_CHAR) for the focus window.
DWORD PostCharInput(WCHAR ch);
// The mouse wheel turned by `delta` (WHEEL_DELTA a notch, positive away from the user): a
// WM_MOUSEWHEEL for the focus window, at the cursor.
DWORD PostWheelInput(int delta);

// Waits, at most `timeoutMs` on the one clock, until the thread's queue holds nothing to
// handle (no sent, posted, input, paint or due timer messages) and the thread waits in its
// message loop. False on time-out or for a thread without a queue.
bool WaitThreadIdle(DWORD threadId, DWORD timeoutMs);

// A modal message loop on the calling thread, as dialogs and menus run it: it handles sent
// messages, gives each posted message to `filter` (the dialog manager passes
// IsDialogMessageW; true means handled) and otherwise translates and dispatches it, and sends
// WM_ENTERIDLE(MSGF_DIALOGBOX, dialog) to the dialog's owner when the queue runs empty.
// Returns when `ended()` is true (checked after every message), when the dialog is destroyed,
// or on WM_QUIT (which it posts again for the outer loop): true only for `ended()`.
bool RunModalLoop(HWND dialog, const std::function<bool()>& ended,
                  const std::function<bool(MSG&)>& filter);

// The thread that owns a window, 0 for none.
DWORD WindowThreadOf(HWND hwnd);

// The open popup menu of the machine's process (TrackPopupMenu), or null.
HWND OpenPopupMenuWindow();
// Chooses an item of the open popup menu by its text (the '&' ignored) or, when text is
// null, by its id: a click on it through PostMouseInput. False when there is no such item.
bool ChoosePopupMenuItem(const WCHAR* text, UINT id);

// The window as a picture: its part of its top-level window's surface, with the owned popups
// that overlap it composed on top, in screen order. Empty surface for a bad handle.
std::shared_ptr<gdi::Surface> CaptureWindow(HWND hwnd);

}  // namespace winplat::user
