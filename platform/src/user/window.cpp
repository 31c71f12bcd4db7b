// Window classes, creation and destruction in Windows' message order, the window tree.
#include "controls/register.h"
#include "core/screen.h"
#include "gdi/surface.h"
#include "user/agent.h"
#include "user/registry.h"
#include "user/user_state.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <algorithm>
#include <cstring>

namespace winplat::user {
namespace {

// A class of the same instance wins at once; otherwise the first class of that name or atom from
// another instance is the answer. That fallback need not carry the global flag, which is why
// RegisterClassExW tests the flag itself.
std::shared_ptr<WindowClass> FindClass(const Locked& locked, LPCWSTR name, HINSTANCE instance) {
  // The dialog class answers to its atom as well as to its name.
  if (IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) == 0x8002) name = u"#32770";
  std::shared_ptr<WindowClass> global;
  for (auto& c : State(locked).classes) {
    // An integer name is compared with the atom, a string with the name without regard to case.
    bool match = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                      : window_registry::SameText(c->name, name);
    if (!match) continue;
    if (c->instance == instance) return c;
    if (!global) global = c;
  }
  return global;
}

// The counter fills the low 24 bits: process 0x12 with counter 3 gives 0x12000003. The lock is
// needed because the counter is advanced here, and a number is not handed out again when its
// window goes.
HWND NewHandle(const Locked& locked) {
  // The process id in the upper bits keeps handles unique across the machine's processes.
  uint64_t value =
      (static_cast<uint64_t>(GetCurrentProcessId()) << 24) | State(locked).nextWindow++;
  return reinterpret_cast<HWND>(value);
}

// Takes a window out of every table that can lead to it, sending no message. The caller must hold
// its own reference: if `window` were the map's own element, the erase below would leave it
// dangling.
void ForgetWindow(const Locked& locked, const std::shared_ptr<Window>& window) {
  UserState& state = State(locked);
  window->destroyed = true;
  state.windows.erase(window->hwnd);
  if (auto parent = window->parent.lock()) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  auto& z = state.zOrder;
  // Entries whose window no longer exists are dropped in the same pass, as they are from the
  // thread's list below.
  z.erase(std::remove_if(z.begin(), z.end(),
                         [&](const std::weak_ptr<Window>& w) {
                           auto p = w.lock();
                           return !p || p == window;
                         }),
          z.end());
  if (auto queue = window->queue.lock()) {
    auto& timers = queue->timers;
    // Without this a timer could still come due for a handle that no longer names a window.
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.hwnd == window->hwnd; }),
                 timers.end());
    auto& tops = queue->topLevels;
    tops.erase(std::remove_if(tops.begin(), tops.end(),
                              [&](const std::weak_ptr<Window>& w) {
                                auto p = w.lock();
                                return !p || p == window;
                              }),
               tops.end());
    if (queue->focus == window->hwnd) queue->focus = nullptr;
    if (queue->active == window->hwnd) queue->active = nullptr;
  }
  // These hold plain handles, not weak pointers, so nothing resets them unless it is done here.
  if (state.foreground == window->hwnd) state.foreground = nullptr;
  if (state.mouseTracked == window->hwnd) state.mouseTracked = nullptr;
  if (state.mouseOver == window->hwnd) state.mouseOver = nullptr;
  if (state.capture == window->hwnd) state.capture = nullptr;
  // Drops the references to the children. It does not forget them: each child needs its own call,
  // which is why DestroyWindow walks the whole subtree.
  window->children.clear();
}

// Needs maxCount of at least 1, which the callers check, because the terminator is always written.
// "Hello" with maxCount 4 stores "Hel" and a zero and returns 3; the terminator is not counted.
int CopyOut(const std::u16string& text, LPWSTR out, int maxCount) {
  const int count = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
  std::copy_n(text.begin(), count, out);
  out[count] = 0;
  return count;
}

// Whether a window's class is the one FindWindowExW was given (a name or an atom).
bool ClassMatches(const std::u16string& name, ATOM atom, LPCWSTR className) {
  // No class given means that any class will do.
  if (!className) return true;
  if (IS_INTRESOURCE(className))
    return atom && atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className));
  return window_registry::SameText(name, className);
}

// Runs the registration once for the process. Both callers do this before they take the user lock
// and look a class up, so a standard control can be found by the first window made.
void EnsureControls() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterStandardControls(); });
}

}  // namespace

// The Locked argument is only proof that the caller holds the user lock. The desktop built here is
// in neither the window table nor the z-order, and it has no class, so code that walks those or
// reads a class has to treat it separately.
UserState& State(const Locked&) {
  static UserState* state = [] {
    auto* s = new UserState;  // outlives every static destructor
    auto desktop = std::make_shared<Window>();
    desktop->hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
    desktop->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_POPUP;
    desktop->windowRect = RECT{0, 0, kScreenWidth, kScreenHeight};
    desktop->clientRect = desktop->windowRect;
    desktop->text = u"";
    desktop->creating = false;
    s->desktop = desktop;
    return s;
  }();
  return *state;
}

// Sets no error, so it suits callers for which an unknown handle is a normal answer; LiveWindow
// adds the error. The desktop is tested by its handle because the table does not hold it.
std::shared_ptr<Window> FindWindowObject(const Locked& locked, HWND hwnd) {
  auto& windows = State(locked).windows;
  auto it = windows.find(hwnd);
  if (it != windows.end()) return it->second;
  if (hwnd && hwnd == State(locked).desktop->hwnd) return State(locked).desktop;
  return nullptr;
}

std::shared_ptr<Window> LiveWindow(const Locked& locked, HWND hwnd) {
  auto window = FindWindowObject(locked, hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// Follows parents only, never owners. A window without a parent is its own answer, and null gives
// null.
std::shared_ptr<Window> TopLevelOf(const Locked&, const std::shared_ptr<Window>& window) {
  auto current = window;
  while (current) {
    auto parent = current->parent.lock();
    if (!parent) return current;
    current = parent;
  }
  return current;
}

// Puts the root first and each parent before its children. DestroyWindow relies on this order in
// both directions, and EnumChildWindows relies on the root being at the front.
void CollectSubtree(const Locked& locked, const std::shared_ptr<Window>& root,
                    std::vector<std::shared_ptr<Window>>& out) {
  out.push_back(root);
  for (auto& child : root->children) CollectSubtree(locked, child, out);
}

// The search starts at the parent, so a window is not its own child. Owners do not count.
bool IsChildOf(const Locked& locked, HWND parentHandle, HWND hwnd) {
  auto window = FindWindowObject(locked, hwnd);
  if (!window) return false;
  for (auto p = window->parent.lock(); p; p = p->parent.lock())
    if (p->hwnd == parentHandle) return true;
  return false;
}

// The windows are gathered first because ForgetWindow erases from the table that the first loop
// walks.
void DropThreadWindows(const Locked& locked, ThreadQueue& queue) {
  std::vector<std::shared_ptr<Window>> doomed;
  for (auto& [hwnd, window] : State(locked).windows)
    if (window->threadId == queue.threadId) doomed.push_back(window);
  for (auto& window : doomed) ForgetWindow(locked, window);
  // ForgetWindow took only the timers of those windows; this also removes timers set without one.
  queue.timers.clear();
}

}  // namespace winplat::user

using namespace winplat::user;

// The size field must match exactly, and that is checked before the other fields are used.
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Locked locked;
  auto existing = FindClass(locked, wc->lpszClassName, wc->hInstance);
  // A class of the same instance, or a global one, blocks the name. A class that another instance
  // registered without CS_GLOBALCLASS does not, so two modules can each have their own class of
  // one name.
  if (existing && (existing->instance == wc->hInstance || existing->global)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  // A class registered under an integer has no name text and is found by the atom it gets on the
  // next line.
  c->name = IS_INTRESOURCE(wc->lpszClassName) ? std::u16string() : std::u16string(wc->lpszClassName);
  // Atoms count up from 0xC000, and unregistering a class does not give its number back.
  c->atom = State(locked).nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  // Negative sizes count as zero; unchecked, they would turn into huge sizes in the cast to
  // size_t.
  c->clsExtra = std::max(0, wc->cbClsExtra);
  c->wndExtra = std::max(0, wc->cbWndExtra);
  c->extra.assign(static_cast<size_t>(c->clsExtra), 0);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->iconSmall = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->global = (wc->style & CS_GLOBALCLASS) != 0;
  State(locked).classes.push_back(c);
  return c->atom;
}

// Fills in the larger structure with no small icon and leaves the remaining checks to
// RegisterClassExW.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra,
                 wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground,
                 wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  Locked locked;
  auto c = FindClass(locked, className, instance);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  auto& classes = State(locked).classes;
  // Only the list's reference goes. Windows already made hold the class themselves, so their class
  // data stays valid.
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW wc) {
  EnsureControls();
  Locked locked;
  auto c = FindClass(locked, className, instance);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style, c->proc, c->clsExtra, c->wndExtra,
                    c->instance, c->icon, c->cursor, c->background, nullptr, className,
                    c->iconSmall};
  // The atom serves as the true result. The name handed back is the caller's own pointer, not a
  // copy of the registered name.
  return c->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount) {
  // This process has no window object for such a handle, so the name comes from the list that the
  // other process wrote.
  if (agent::IsOtherProcess(hwnd)) {
    auto entry = window_registry::Find(hwnd);
    if (!entry) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    if (!entry || !name || maxCount <= 0) return 0;
    return CopyOut(entry->className, name, maxCount);
  }
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window || !name || maxCount <= 0) return 0;
  // The desktop has no class object, so its name is supplied here.
  std::u16string n = window->windowClass ? window->windowClass->name : u"#32769";
  int count = std::min<int>(static_cast<int>(n.size()), maxCount - 1);
  std::copy_n(n.begin(), count, name);
  name[count] = 0;
  return count;
}

// Named indexes select a field; any other index from 0 up is a byte offset into the class's extra
// bytes, which all windows of the class share.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window || !window->windowClass) return 0;
  WindowClass& c = *window->windowClass;
  switch (index) {
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCW_ATOM: return c.atom;
    default: break;
  }
  // The whole value has to fit: with 8 extra bytes offset 0 is accepted, since 0 + 8 <= 8, and
  // offset 1 is refused.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    ULONG_PTR value;
    // Copied bytewise because the offset need not be aligned for a ULONG_PTR.
    std::memcpy(&value, c.extra.data() + index, sizeof value);
    return value;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window || !window->windowClass) return 0;
  WindowClass& c = *window->windowClass;
  ULONG_PTR old = 0;
  // Works for the pointer and handle fields, each cast back to its own type. The style is an
  // integer, for which this cast is not allowed, so it has its own case.
  auto swap = [&](auto& field) {
    old = reinterpret_cast<ULONG_PTR>(field);
    field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(value);
  };
  switch (index) {
    case GCLP_HCURSOR: swap(c.cursor); return old;
    case GCLP_HICON: swap(c.icon); return old;
    case GCLP_HICONSM: swap(c.iconSmall); return old;
    case GCLP_HBRBACKGROUND: swap(c.background); return old;
    // Affects windows created from now on. Existing ones keep the procedure that CreateWindowExW
    // copied from the class.
    case GCLP_WNDPROC: swap(c.proc); return old;
    case GCL_STYLE:
      old = c.style;
      c.style = static_cast<UINT>(value);
      return old;
    // The extra sizes and the atom can be read but not set: their indexes are negative, so they
    // pass the range test below and end in ERROR_INVALID_INDEX.
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    std::memcpy(&old, c.extra.data() + index, sizeof old);
    std::memcpy(c.extra.data() + index, &value, sizeof value);
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Keeps the low 32 bits only, so a pointer or handle has to be read with the Ptr form.
DWORD GetClassLongW(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtrW(hwnd, index)); }
DWORD SetClassLongW(HWND hwnd, int index, LONG value) {
  return static_cast<DWORD>(SetClassLongPtrW(hwnd, index, value));
}

// Enters the window in the tables under the lock, then sends the creation messages with the lock
// released. A window procedure can call back into this code and even destroy the window, so after
// the messages the state is looked at again before going on. The shared pointer held here keeps
// the object valid throughout.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parentHandle, HMENU menu,
                     HINSTANCE instance, LPVOID param) {
  EnsureControls();
  auto queue = CurrentQueue();
  auto window = std::make_shared<Window>();
  {
    Locked locked;
    auto c = className ? FindClass(locked, className, instance) : nullptr;
    if (!c) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    std::shared_ptr<Window> parent;
    // HWND_MESSAGE is a marker, not a window, so it must not be looked up. It leaves `parent`
    // null, and a child window asked for with it is refused below.
    if (parentHandle && parentHandle != HWND_MESSAGE) {
      parent = LiveWindow(locked, parentHandle);
      if (!parent) return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    window->hwnd = NewHandle(locked);
    window->threadId = GetCurrentThreadId();
    window->processId = GetCurrentProcessId();
    window->queue = queue;
    window->windowClass = c;
    window->proc = c->proc;
    window->instance = instance;
    // Visibility is held back until the end, where ShowWindow makes the window visible once it has
    // been created.
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->exStyle = exStyle;
    // Neither child nor popup means an overlapped window, which gets a caption whether or not the
    // caller asked for one.
    if (!(style & (WS_CHILD | WS_POPUP))) window->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    window->extra.assign(static_cast<size_t>(c->wndExtra), 0);
    if (style & WS_CHILD) {
      window->parent = parent;
      // For a child the menu argument carries the control's id.
      window->id = reinterpret_cast<LONG_PTR>(menu);
      // A child has no default placement: a default x puts it at 0, 0 whatever y says, and a
      // default width makes both sizes 0.
      if (x == CW_USEDEFAULT) x = y = 0;
      if (width == CW_USEDEFAULT) width = height = 0;
      // Appended, so siblings stand in the order of their creation and GetWindow with GW_CHILD
      // finds the oldest first.
      parent->children.push_back(window);
    } else {
      // An owner is always a top-level window. When the caller names a control, the window that
      // contains it becomes the owner; naming the desktop gives no owner.
      if (parent && parent != State(locked).desktop) window->owner = TopLevelOf(locked, parent);
      if (x == CW_USEDEFAULT) {
        x = 100;
        // With a default x, the given y counts only for a popup. From y = 7, a popup lands at 100,
        // 7 and an overlapped window at 100, 100.
        if (y == CW_USEDEFAULT || !(style & WS_POPUP)) y = 100;
      }
      if (width == CW_USEDEFAULT) {
        width = 800;
        height = 600;
      }
      // A message-only window stays out of both lists, so enumeration, searches and the registry
      // do not see it. Its handle still works, since it enters the table below.
      if (parentHandle != HWND_MESSAGE) {
        // The front of the list is the top, so a new window starts above the others.
        State(locked).zOrder.insert(State(locked).zOrder.begin(), window);
        queue->topLevels.push_back(window);
      }
    }
    window->windowRect = RECT{x, y, x + width, y + height};
    window->clientRect = window->windowRect;
    State(locked).windows.emplace(window->hwnd, window);
  }
  const HWND hwnd = window->hwnd;
  // The structure has its sizes and position in reverse, height before width and y before x. The
  // style is the caller's own, still with WS_VISIBLE if it was given.
  CREATESTRUCTW cs{param, instance, menu, parentHandle, height, width, y, x,
                   static_cast<LONG>(style), windowName, className, exStyle};
  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO info{};
    info.ptMaxSize = POINT{kScreenWidth, kScreenHeight};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{kScreenWidth + 16, kScreenHeight + 16};
    // The procedure may change the limits filled in above, and the clamp below uses what it leaves
    // there.
    CallProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    Locked locked;
    RECT& r = window->windowRect;
    // A negative width becomes 0, and one over the maximum is cut to it: by default that is the
    // screen width plus 16.
    r.right = r.left + std::clamp<LONG>(r.right - r.left, 0, info.ptMaxTrackSize.x);
    r.bottom = r.top + std::clamp<LONG>(r.bottom - r.top, 0, info.ptMaxTrackSize.y);
    // The creation messages below must report the size after the clamp, not the one requested.
    cs.cx = r.right - r.left;
    cs.cy = r.bottom - r.top;
  }
  // DestroyWindow or the procedure may have forgotten the window already, so that is tested before
  // doing it again.
  auto fail = [&] {
    Locked locked;
    if (!window->destroyed) ForgetWindow(locked, window);
    return static_cast<HWND>(nullptr);
  };
  // A refusal here comes before WM_CREATE, so the window gets WM_NCDESTROY but no WM_DESTROY.
  if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    CallProc(hwnd, WM_NCDESTROY, 0, 0);
    return fail();
  }
  RECT client;
  {
    Locked locked;
    // The procedure can accept WM_NCCREATE and still have destroyed the window while handling it.
    if (window->destroyed) return nullptr;
    client = window->windowRect;
  }
  // Passes in the window rectangle; what the procedure leaves of it becomes the client area.
  CallProc(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  {
    Locked locked;
    window->clientRect = client;
    if (!window->parent.lock()) ResizeSurface(locked, *window);
  }
  // Only -1 refuses the window; any other result lets creation go on. By now it gets the full
  // destruction, WM_DESTROY included.
  if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return fail();
  }
  // WM_CREATE may have destroyed the window without returning -1, and no further message may go to
  // it then.
  if (!IsWindow(hwnd)) return nullptr;
  RECT rc;
  GetClientRect(hwnd, &rc);
  CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
  CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessageW(parentHandle, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, LOWORD(reinterpret_cast<ULONG_PTR>(menu))),
                 reinterpret_cast<LPARAM>(hwnd));
  {
    Locked locked;
    window->creating = false;
  }
  // Called without the user lock, because Update takes its own lock first and the user lock inside
  // it; the opposite order could deadlock. Child and message-only windows are not listed and need
  // no update.
  if (!(style & WS_CHILD) && parentHandle != HWND_MESSAGE) window_registry::Update();
  // Minimized wins when both styles are given.
  if (style & WS_MINIMIZE) {
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowWindow(hwnd, SW_SHOW);
  }
  // Showing the window sends messages too, and their handlers may have destroyed it.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Works in stages: mark the window, destroy the windows it owns, hide it, pass on the activation,
// then send WM_DESTROY down the subtree and WM_NCDESTROY back up. The lock is taken only for the
// steps between messages. Only the window's own thread may do this, and the desktop is refused.
BOOL DestroyWindow(HWND hwnd) {
  std::shared_ptr<Window> window;
  std::vector<HWND> owned;
  {
    Locked locked;
    window = LiveWindow(locked, hwnd);
    if (!window || window == State(locked).desktop) {
      if (window) SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (window->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A child that its ancestor's destruction has only marked goes at once, as it would when
    // its ancestor's WM_DESTROY destroys it.
    if (window->destroyStarted) return TRUE;
    // The two flags differ. `destroying` is set on the whole subtree and takes its windows out of
    // searches; `destroyStarted` is set when a window's own turn comes and makes a nested call for
    // it return at once.
    window->destroying = true;
    window->destroyStarted = true;
    // Only handles are collected, because destroying an owned window erases from the table walked
    // here.
    for (auto& [h, w] : State(locked).windows)
      if (w->owner.lock() == window && !w->destroying) owned.push_back(h);
  }
  auto parent = window->parent.lock();
  if (parent && !(window->exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessageW(parent->hwnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, LOWORD(window->id)),
                 reinterpret_cast<LPARAM>(hwnd));
  // Owned windows go before this one gets its WM_DESTROY. Each call checks its handle anew, so one
  // that has gone in the meantime does no harm.
  for (HWND h : owned) DestroyWindow(h);
  if (IsWindowVisible(hwnd))
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Children are never active in their own right, so only a top-level window has activation to
  // pass on.
  if (!parent && GetActiveWindow() == hwnd) {
    // The owner takes the activation back when it can; else nothing is active.
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) ActivateWindow(owner, WA_ACTIVE);
    else ActivateWindow(nullptr, WA_INACTIVE);
  }
  std::vector<std::shared_ptr<Window>> subtree;
  HWND capture = nullptr;
  {
    Locked locked;
    // The list holds strong references, so the objects outlive their removal from the tables while
    // the loops below run. It is taken only now because the messages sent above may have changed
    // the tree.
    CollectSubtree(locked, window, subtree);
    for (auto& w : subtree) w->destroying = true;
    auto queue = window->queue.lock();
    if (queue) {
      for (auto& w : subtree) {
        // Only noted here and released after the block, when the lock is no longer held.
        if (State(locked).capture == w->hwnd) capture = w->hwnd;
        if (queue->focus == w->hwnd) queue->focus = nullptr;
      }
    }
  }
  if (capture) ReleaseCapture();
  const DWORD self = GetCurrentThreadId();
  // Parent first; a window that a WM_DESTROY before it destroyed is skipped.
  for (auto& w : subtree) {
    {
      Locked locked;
      // The root was marked at the start and still needs its WM_DESTROY, hence the exception for
      // it. Any other marked window was destroyed by a call of its own from a handler.
      if (w->destroyed || (w != window && w->destroyStarted)) continue;
      w->destroyStarted = true;
    }
    // A procedure runs only on its window's thread. A descendant of another thread gets no
    // messages from here but is still forgotten below.
    if (w->threadId == self) CallProc(w->hwnd, WM_DESTROY, 0, 0);
  }
  // Backwards, so children go before their parents. For A containing B containing C, WM_DESTROY
  // went to A, B, C and WM_NCDESTROY goes to C, B, A.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    {
      Locked locked;
      if ((*it)->destroyed) continue;
    }
    if ((*it)->threadId == self) CallProc((*it)->hwnd, WM_NCDESTROY, 0, 0);
    Locked locked;
    if (!(*it)->destroyed) ForgetWindow(locked, *it);
  }
  // Comes after the windows are forgotten, so that the new snapshot lacks them. When the last one
  // has gone, this removes the process's list.
  if (!parent) window_registry::Update();
  return TRUE;
}

// The block ends before the registry is asked, so its file reads do not happen under the user
// lock.
BOOL IsWindow(HWND hwnd) {
  {
    Locked locked;
    if (FindWindowObject(locked, hwnd)) return TRUE;
  }
  return agent::IsOtherProcess(hwnd) && window_registry::Find(hwnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND parentHandle, HWND hwnd) {
  Locked locked;
  return IsChildOf(locked, parentHandle, hwnd) ? TRUE : FALSE;
}

// The style decides what counts as the parent: for a child the containing window, for a popup its
// owner. An overlapped window gives null even when it has an owner.
HWND GetParent(HWND hwnd) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window) return nullptr;
  if (window->style & WS_CHILD) {
    auto parent = window->parent.lock();
    return parent ? parent->hwnd : nullptr;
  }
  if (window->style & WS_POPUP) {
    auto owner = window->owner.lock();
    return owner ? owner->hwnd : nullptr;
  }
  return nullptr;
}

// Returns the former parent, or the desktop's handle for a window that had none, so null always
// means failure. The style bits are left as they are; changing WS_CHILD or WS_POPUP is up to the
// caller.
HWND SetParent(HWND hwnd, HWND parentHandle) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window) return nullptr;
  auto newParent = parentHandle ? LiveWindow(locked, parentHandle) : State(locked).desktop;
  if (!newParent) return nullptr;
  auto old = window->parent.lock();
  HWND oldHandle = old ? old->hwnd : State(locked).desktop->hwnd;
  if (old) {
    auto& siblings = old->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  if (newParent == State(locked).desktop) {
    // Top-level is expressed by having no parent, not by pointing to the desktop.
    window->parent.reset();
  } else {
    window->parent = newParent;
    // Goes in front of its new siblings, unlike a newly created child, which goes behind them.
    newParent->children.insert(newParent->children.begin(), window);
  }
  return oldHandle;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window || window == State(locked).desktop) return nullptr;
  switch (flags) {
    case GA_PARENT: {
      auto parent = window->parent.lock();
      // Unlike GetParent, this never gives an owner; a window without a parent answers with the
      // desktop.
      return parent ? parent->hwnd : State(locked).desktop->hwnd;
    }
    case GA_ROOT: return TopLevelOf(locked, window)->hwnd;
    case GA_ROOTOWNER: {
      // Climbs to the top-level window, then to its owner, and repeats until there is none. For a
      // button in a dialog owned by a frame, GA_ROOT gives the dialog and GA_ROOTOWNER the frame.
      auto top = TopLevelOf(locked, window);
      while (auto owner = top->owner.lock()) top = TopLevelOf(locked, owner);
      return top->hwnd;
    }
    default: return nullptr;
  }
}

HWND GetDesktopWindow() {
  Locked locked;
  return State(locked).desktop->hwnd;
}

HWND GetWindow(HWND hwnd, UINT command) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window) return nullptr;
  if (command == GW_CHILD) {
    // The desktop keeps no child list; the top-level windows in the z-order stand in for it.
    if (window == State(locked).desktop) {
      for (auto& w : State(locked).zOrder)
        if (auto p = w.lock()) return p->hwnd;
      return nullptr;
    }
    return window->children.empty() ? nullptr : window->children.front()->hwnd;
  }
  if (command == GW_OWNER) {
    auto owner = window->owner.lock();
    return owner ? owner->hwnd : nullptr;
  }
  if (command == GW_ENABLEDPOPUP) {
    // Takes the topmost window that this one owns directly and that is both visible and enabled.
    for (auto& w : State(locked).zOrder) {
      auto p = w.lock();
      if (p && p->owner.lock() == window && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED))
        return p->hwnd;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<Window>> siblings;
  if (auto parent = window->parent.lock()) {
    siblings = parent->children;
  } else {
    for (auto& w : State(locked).zOrder)
      if (auto p = w.lock()) siblings.push_back(p);
  }
  auto it = std::find(siblings.begin(), siblings.end(), window);
  // The desktop and message-only windows are not in the z-order, so they have no siblings, not
  // even themselves.
  if (it == siblings.end()) return nullptr;
  switch (command) {
    case GW_HWNDFIRST: return siblings.front()->hwnd;
    case GW_HWNDLAST: return siblings.back()->hwnd;
    // The ends of the list give null; the order does not wrap around.
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : (*(it - 1))->hwnd;
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD); }

// Collects the handles under the lock and calls back after releasing it, so the callback may
// create, destroy or move windows. Windows created meanwhile are not visited. Without a parent it
// covers all top-level windows and their descendants.
BOOL EnumChildWindows(HWND parentHandle, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> handles;
  {
    Locked locked;
    auto parent = parentHandle ? LiveWindow(locked, parentHandle) : State(locked).desktop;
    if (!parent || !proc) return FALSE;
    std::vector<std::shared_ptr<Window>> subtree;
    if (parent == State(locked).desktop) {
      for (auto& w : State(locked).zOrder)
        if (auto p = w.lock()) CollectSubtree(locked, p, subtree);
    } else {
      CollectSubtree(locked, parent, subtree);
      // The parent itself is first in the subtree and is not one of its own children.
      subtree.erase(subtree.begin());
    }
    for (auto& w : subtree) handles.push_back(w->hwnd);
  }
  // An earlier callback may have destroyed a later window, so each handle is tested again just
  // before its turn.
  for (HWND h : handles)
    if (IsWindow(h) && !proc(h, param)) break;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> handles;
  {
    Locked locked;
    for (auto& w : State(locked).zOrder)
      if (auto p = w.lock()) handles.push_back(p->hwnd);
  }
  // The same snapshot and recheck as in EnumChildWindows, over top-level windows in z-order, the
  // top one first.
  for (HWND h : handles)
    if (IsWindow(h) && !proc(h, param)) break;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> handles;
  {
    Locked locked;
    for (auto& w : State(locked).zOrder)
      if (auto p = w.lock(); p && p->threadId == threadId) handles.push_back(p->hwnd);
  }
  for (HWND h : handles)
    if (IsWindow(h) && !proc(h, param)) break;
  // FALSE means that the thread had no top-level window when the snapshot was taken.
  return handles.empty() ? FALSE : TRUE;
}

// Resumes after `childAfter`, so passing each result back in walks through all matches. An atom
// can match only in this process, and with a parent given only its direct children are looked at.
HWND FindWindowExW(HWND parentHandle, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  const bool topLevel = !parentHandle || parentHandle == GetDesktopWindow();
  // Top-level windows: this process's first, then the other processes' of the machine.
  bool started = childAfter == nullptr;
  // When the search resumes at another process's window, this process's windows are already behind
  // it and the whole block is skipped.
  if (!topLevel || !agent::IsOtherProcess(childAfter)) {
    Locked locked;
    std::vector<std::shared_ptr<Window>> candidates;
    if (topLevel) {
      for (auto& w : State(locked).zOrder)
        if (auto p = w.lock()) candidates.push_back(p);
    } else {
      auto parent = LiveWindow(locked, parentHandle);
      if (!parent) return nullptr;
      candidates = parent->children;
    }
    for (auto& w : candidates) {
      // Everything up to and including `childAfter` is passed over.
      if (!started) {
        started = w->hwnd == childAfter;
        continue;
      }
      // A window whose destruction has begun is still in the list but must not be found any more.
      if (w->destroying) continue;
      if (className && !ClassMatches(w->windowClass->name, w->windowClass->atom, className)) continue;
      if (windowName && !window_registry::SameText(w->text, windowName)) continue;
      return w->hwnd;
    }
    // A child search ends here. So does a top-level one whose `childAfter` was not met in this
    // process, since going on would skip the other lists looking for it. If it was met, the search
    // continues with the first entry of the other processes.
    if (!topLevel || (childAfter && !started)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
  }
  for (const auto& entry : window_registry::OtherWindows()) {
    if (!started) {
      started = entry.hwnd == childAfter;
      continue;
    }
    // Another process's class is known by its name only.
    if (className &&
        (IS_INTRESOURCE(className) || !window_registry::SameText(entry.className, className)))
      continue;
    if (windowName && !window_registry::SameText(entry.title, windowName)) continue;
    return entry.hwnd;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (agent::IsOtherProcess(hwnd)) {
    auto entry = window_registry::Find(hwnd);
    if (!entry) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (processId) *processId = entry->processId;
    return entry->threadId;
  }
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window) return 0;
  // An object without a process id of its own is reported as belonging to this process.
  if (processId) *processId = window->processId ? window->processId : GetCurrentProcessId();
  return window->threadId;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    // One index, two meanings: the parent for a child window, the owner for the rest.
    case GWLP_HWNDPARENT: {
      auto up = (window->style & WS_CHILD) ? window->parent.lock() : window->owner.lock();
      return up ? reinterpret_cast<LONG_PTR>(up->hwnd) : 0;
    }
    case GWLP_ID: return window->id;
    // The cast to LONG extends the sign, so a style with WS_POPUP, 0x80000000, comes back
    // negative.
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extra.size()) {
    LONG_PTR value;
    std::memcpy(&value, window->extra.data() + index, sizeof value);
    return value;
  }
  // Near the end of the extra bytes a full LONG_PTR may not fit where a LONG does. With 12 bytes,
  // offset 4 reads eight bytes, offset 8 reads four with the sign extended, and offset 9 fails.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= window->extra.size()) {
    LONG value;
    std::memcpy(&value, window->extra.data() + index, sizeof value);
    return value;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Returns the previous value. As that may be 0, a caller that must tell it from a failure has to
// clear the last error first.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  DWORD oldStyle = 0;
  bool styleChanged = false;
  LONG_PTR old = 0;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return 0;
    switch (index) {
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
        return old;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
      case GWLP_HWNDPARENT: {
        auto up = window->owner.lock();
        old = up ? reinterpret_cast<LONG_PTR>(up->hwnd) : 0;
        // A null or unknown handle leaves the window without an owner, and no error is set.
        window->owner = FindWindowObject(locked, reinterpret_cast<HWND>(value));
        return old;
      }
      case GWLP_ID:
        old = window->id;
        window->id = value;
        return old;
      case GWL_STYLE:
      case GWL_EXSTYLE: {
        DWORD& field = index == GWL_STYLE ? window->style : window->exStyle;
        oldStyle = field;
        field = static_cast<DWORD>(value);
        styleChanged = true;
        old = static_cast<LONG>(oldStyle);
        break;
      }
      case GWLP_USERDATA:
        old = window->userData;
        window->userData = value;
        return old;
      default:
        // Tries the wide and then the narrow size as GetWindowLongPtrW does, so a value is read
        // back with the width it was stored in.
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extra.size()) {
          std::memcpy(&old, window->extra.data() + index, sizeof old);
          std::memcpy(window->extra.data() + index, &value, sizeof value);
          return old;
        }
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= window->extra.size()) {
          LONG small = 0, v = static_cast<LONG>(value);
          std::memcpy(&small, window->extra.data() + index, sizeof small);
          std::memcpy(window->extra.data() + index, &v, sizeof v);
          return small;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
  }
  // Sent after the lock is released and the style stored, so the procedure may call back and sees
  // the new style. It gets the old and new values but cannot refuse the change.
  if (styleChanged) {
    STYLESTRUCT change{oldStyle, static_cast<DWORD>(value)};
    SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  }
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

// Calls the given procedure directly, not the window's current one. A subclass passes on to the
// procedure it replaced this way; going through the window would bring it back to itself.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, message, wParam, lParam);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Goes through the message so that a window with its own text handling sees the change. Null
  // text is sent as an empty string.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  // Cleared first, so the buffer holds an empty string whenever a path below fails.
  text[0] = 0;
  if (agent::IsOtherProcess(hwnd)) {
    // Another process's top-level window: its listed title, as Windows reads it.
    auto entry = window_registry::Find(hwnd);
    if (!entry) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return entry ? CopyOut(entry->title, text, maxCount) : 0;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(text)));
}

// Counts UTF-16 units without the terminator, so a buffer for GetWindowTextW needs one more.
int GetWindowTextLengthW(HWND hwnd) {
  if (agent::IsOtherProcess(hwnd)) {
    auto entry = window_registry::Find(hwnd);
    if (!entry) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return entry ? static_cast<int>(entry->title.size()) : 0;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// A name's place in the list gives its number: the first is 0xC000, the second 0xC001, and asking
// again for either, in any case, gives the same number. Names are never removed, since that would
// shift the numbers after them.
UINT RegisterWindowMessageW(LPCWSTR name) {
  static std::mutex mutex;
  static auto* names = new std::vector<std::u16string>;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Held over both search and append, so that two threads registering one new name get one number.
  // The user lock is not involved.
  std::lock_guard lock(mutex);
  for (size_t i = 0; i < names->size(); ++i)
    if (window_registry::SameText((*names)[i], name)) return static_cast<UINT>(0xC000 + i);
  names->push_back(name);
  return static_cast<UINT>(0xC000 + names->size() - 1);
}
