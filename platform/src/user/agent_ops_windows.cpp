// The test API's window work in the window's own process: lookups, user input through the
// input path, waits, popup menus, pictures.
#include "user/agent_ops.h"

#include "gdi/surface.h"
#include "kernel/clock.h"
#include "user/agent.h"
#include "user/registry.h"
#include "user/user_state.h"

#include <winplat/kernel.h>

#include <filesystem>

namespace winplat::user::local {
namespace {

// Finds windows of this process, drives them with mouse, key and wheel input, waits on their
// threads and saves their pictures, with the test operations registered at the end as thin
// wrappers over the helpers. Input goes out through the Post...Input calls, whose returned thread
// is then waited on, so that the next event meets the state the last one left. Lookups by title or
// class walk a list of handles copied under the lock; the class and visibility calls run after
// that lock is released, so a handle may have died in between.
bool SameClass(HWND hwnd, const std::u16string& className) {
  if (className.empty()) return true;
  WCHAR name[256];
  const int n = GetClassNameW(hwnd, name, 256);
  return window_registry::SameText(std::u16string_view(name, static_cast<size_t>(n > 0 ? n : 0)),
                            className);
}

// Passes a pointer to a local Search through LPARAM, which works because EnumChildWindows finishes
// before it returns. It visits nested children too; the first match stops it, and no match gives
// null.
template <class Predicate>
HWND FindDescendant(HWND parent, Predicate match) {
  struct Search {
    Predicate* match;
    HWND found = nullptr;
  } search{&match};
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if ((*s->match)(hwnd)) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Lets the target thread take the input before the next is routed, so that a press that sets
// capture or opens a window is seen by the release that follows.
void Settle(DWORD thread) {
  // A zero thread skips the wait. The wait's result is dropped, so a busy thread delays the input
  // but does not stop it.
  if (thread) WaitThreadIdle(thread, agent::kIdleMs);
}

// This process's top-level windows, top first.
std::vector<HWND> TopLevels() {
  std::vector<HWND> out;
  Locked locked;
  // The list holds weak references, so expired windows and those being destroyed are left out
  // here.
  for (auto& w : State(locked).zOrder)
    if (auto p = w.lock(); p && !p->destroying) out.push_back(p->hwnd);
  return out;
}

// A client rectangle starts at 0,0, so half its right and bottom is the middle: 200 by 100 gives
// 100,50, which is then moved to screen coordinates.
POINT CenterOf(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  POINT p{rc.right / 2, rc.bottom / 2};
  ClientToScreen(hwnd, &p);
  return p;
}

DWORD Mouse(POINT screen, UINT message, WPARAM keys) {
  const DWORD thread = PostMouseInput(screen, message, keys);
  Settle(thread);
  return thread;
}

// The move comes first so that the window sees the pointer arrive before the press. The release
// carries no button flag, since the button is up by then.
void PressRelease(POINT p) {
  Mouse(p, WM_MOUSEMOVE, 0);
  Mouse(p, WM_LBUTTONDOWN, MK_LBUTTON);
  Mouse(p, WM_LBUTTONUP, 0);
}

}  // namespace

// With several matches the topmost visible window wins, because TopLevels lists them top first. An
// empty class name accepts every class.
HWND FindTop(const std::u16string& title, const std::u16string& className) {
  for (HWND hwnd : TopLevels()) {
    if (!IsWindowVisible(hwnd) || !SameClass(hwnd, className)) continue;
    std::u16string text;
    {
      // Only the text is copied under the lock; the window can have gone since the list was made.
      Locked locked;
      auto window = FindWindowObject(locked, hwnd);
      if (!window) continue;
      text = window->text;
    }
    if (window_registry::SameText(text, title)) return hwnd;
  }
  return nullptr;
}

// Unlike FindTop, this accepts hidden windows too.
HWND FindTopOfClass(const std::u16string& className) {
  for (HWND hwnd : TopLevels())
    if (SameClass(hwnd, className)) return hwnd;
  return nullptr;
}

bool WaitIdle(HWND hwnd, DWORD timeoutMs) {
  const DWORD thread = WindowThreadOf(hwnd);
  return thread && WaitThreadIdle(thread, timeoutMs);
}

// The buffer has one extra unit for the terminator. The text may change between the two calls, so
// the result is cut to the count really copied.
std::u16string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int n = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

void Click(HWND hwnd) { PressRelease(CenterOf(hwnd)); }

void ClickAt(HWND hwnd, POINT client, bool right) {
  ClientToScreen(hwnd, &client);
  Mouse(client, WM_MOUSEMOVE, 0);
  Mouse(client, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON);
  Mouse(client, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0);
}

// Waiting after the press lets a focus change it causes take effect before the release is routed.
void SendKey(UINT vk) {
  Settle(PostKeyInput(vk, true));
  Settle(PostKeyInput(vk, false));
}

namespace {

using agent::Operation;

const Operation kFindTop("test.find_top", +[](std::u16string title, std::u16string className) {
  return FindTop(title, className);
});
// The id is compared only for WS_CHILD windows, since in others that slot does not hold a control
// id.
const Operation kFindControl("test.find_control", +[](HWND parent, int id) {
  return FindDescendant(parent, [id](HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && GetWindowLongPtrW(hwnd, GWLP_ID) == id;
  });
});
// The text must match exactly.
const Operation kFindChild("test.find_child_text",
                           +[](HWND parent, std::u16string text, std::u16string className) {
                             return FindDescendant(parent, [&](HWND hwnd) {
                               return WindowText(hwnd) == text && SameClass(hwnd, className);
                             });
                           });
const Operation kWaitIdle("test.wait_idle", +[](HWND hwnd, DWORD timeoutMs) {
  return WaitIdle(hwnd, timeoutMs);
});
const Operation kWaitThread("test.wait_thread_idle", +[](DWORD threadId, DWORD timeoutMs) {
  return WaitThreadIdle(threadId, timeoutMs);
});
const Operation kCenter("test.center", +[](HWND hwnd) { return CenterOf(hwnd); });
// A window of this process under the point (where a mouse press there would go).
const Operation kAtPoint("test.at_point", +[](POINT screen) {
  return WindowFromPoint(screen) != nullptr;
});
const Operation kMouse("test.mouse", +[](POINT screen, UINT message, WPARAM keys) {
  return Mouse(screen, message, keys);
});
// True says only that the input calls were made, not that the window reacted.
const Operation kClick("test.click", +[](HWND hwnd) {
  Click(hwnd);
  return true;
});
const Operation kClickAt("test.click_at", +[](HWND hwnd, POINT client, bool right) {
  ClickAt(hwnd, client, right);
  return true;
});
// Sends two full clicks at the centre; no double-click message is made here.
const Operation kDoubleClick("test.double_click", +[](HWND hwnd) {
  Click(hwnd);
  Click(hwnd);
  return true;
});
const Operation kKey("test.key", +[](UINT vk) {
  SendKey(vk);
  return true;
});
// Shift is released only after the key has settled, so the target still finds it down while
// handling the key.
const Operation kShiftedKey("test.shifted_key", +[](UINT vk) {
  PostKeyInput(VK_SHIFT, true);
  SendKey(vk);
  Settle(PostKeyInput(VK_SHIFT, false));
  return true;
});
// Two notches become 240, and a negative count turns the wheel the other way.
const Operation kWheel("test.wheel", +[](int notches) {
  Settle(PostWheelInput(notches * WHEEL_DELTA));
  return true;
});
// Characters are posted without waits between them, and only the last one's thread is waited on.
// Empty text leaves the thread at zero, so nothing is waited for.
const Operation kType("test.type", +[](std::u16string text) {
  DWORD thread = 0;
  for (char16_t c : text) thread = PostCharInput(c);
  Settle(thread);
  return true;
});
// This process's foreground window, null when another process has the machine's.
const Operation kForeground("test.own_foreground", +[](int) {
  Locked locked;
  return State(locked).foreground;
});
const Operation kPopup("test.popup", +[](int) {
  HWND menu = OpenPopupMenuWindow();
  if (menu) WaitIdle(menu, agent::kIdleMs);
  return menu;
});
// Fails at once without an open popup menu. The id is passed in both cases, the text only when
// byText is set.
const Operation kChooseMenu("test.choose_menu", +[](std::u16string text, UINT id, bool byText) {
  return OpenPopupMenuWindow() && ChoosePopupMenuItem(byText ? text.c_str() : nullptr, id);
});
// Waiting first lets pending painting reach the picture. An empty picture is not written and gives
// false.
const Operation kSavePng("test.save_png", +[](HWND hwnd, std::string hostPath) {
  if (!IsWindow(hwnd)) return false;
  WaitIdle(hwnd, agent::kIdleMs);
  auto picture = CaptureWindow(hwnd);
  return picture->width > 0 && gdi::WriteSurfacePng(*picture, hostPath);
});
const Operation kWindowText("test.window_text", +[](HWND hwnd) { return WindowText(hwnd); });

}  // namespace
}  // namespace winplat::user::local
