// The test API for windows: lookups, user input through the input path, waits, pictures.
#include "winplat_testing/windows.h"

#include "gdi/surface.h"
#include "kernel/clock.h"
#include "user/window_internal.h"

#include <vector>

namespace winplat::testing {
namespace {

constexpr DWORD kIdleMs = 5000;

std::u16string ClassOf(HWND hwnd) {
  WCHAR name[256];
  int n = GetClassNameW(hwnd, name, 256);
  return std::u16string(name, static_cast<size_t>(n));
}

bool SameClass(HWND hwnd, const WCHAR* className) {
  if (!className) return true;
  std::u16string a = ClassOf(hwnd), b = className;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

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

template <class Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs) {
  const auto deadline = clock::Now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (clock::Now() >= deadline) return false;
    clock::SleepFor(2);
  }
}

// Lets the target thread take the input before the next is routed, so that a press that sets
// capture or opens a window is seen by the release that follows.
void Settle(DWORD thread) {
  if (thread) user::WaitThreadIdle(thread, kIdleMs);
}

}  // namespace

HWND FindTopWindow(const std::u16string& title, const WCHAR* className) {
  HWND hwnd = nullptr;
  while ((hwnd = FindWindowExW(nullptr, hwnd, className, title.c_str())) != nullptr)
    if (IsWindowVisible(hwnd)) return hwnd;
  return nullptr;
}

HWND FindTopWindowOfClass(const std::u16string& className) {
  return FindWindowExW(nullptr, nullptr, className.c_str(), nullptr);
}

HWND FindControl(HWND parent, int id) {
  return FindDescendant(parent, [id](HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && GetWindowLongPtrW(hwnd, GWLP_ID) == id;
  });
}

HWND FindChildByText(HWND parent, const std::u16string& text, const WCHAR* className) {
  return FindDescendant(parent, [&](HWND hwnd) {
    return WindowText(hwnd) == text && SameClass(hwnd, className);
  });
}

HWND WaitForWindow(const std::u16string& title, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopWindow(title)) != nullptr; }, timeoutMs);
  return found;
}

bool WaitIdle(HWND hwnd, DWORD timeoutMs) {
  DWORD thread = user::WindowThreadOf(hwnd);
  return thread && user::WaitThreadIdle(thread, timeoutMs);
}

bool WaitThreadIdle(DWORD threadId, DWORD timeoutMs) {
  return user::WaitThreadIdle(threadId, timeoutMs);
}

POINT CenterOf(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  POINT p{rc.right / 2, rc.bottom / 2};
  ClientToScreen(hwnd, &p);
  return p;
}

void MoveTo(POINT screen) {
  Settle(user::PostMouseInput(screen, WM_MOUSEMOVE, 0));
}

void PressAt(POINT screen, bool right) {
  Settle(user::PostMouseInput(screen, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN,
                              right ? MK_RBUTTON : MK_LBUTTON));
}

void ReleaseAt(POINT screen, bool right) {
  Settle(user::PostMouseInput(screen, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0));
}

void ClickAt(HWND hwnd, POINT client, bool right) {
  ClientToScreen(hwnd, &client);
  MoveTo(client);
  PressAt(client, right);
  ReleaseAt(client, right);
}

void Click(HWND hwnd) {
  POINT p = CenterOf(hwnd);
  MoveTo(p);
  PressAt(p);
  ReleaseAt(p);
}

void DoubleClick(HWND hwnd) {
  POINT p = CenterOf(hwnd);
  MoveTo(p);
  PressAt(p);
  ReleaseAt(p);
  PressAt(p);
  ReleaseAt(p);
}

void SendKey(UINT vk) {
  Settle(user::PostKeyInput(vk, true));
  Settle(user::PostKeyInput(vk, false));
}

void SendKeys(std::initializer_list<UINT> keys) {
  for (UINT vk : keys) SendKey(vk);
}

void TypeText(const std::u16string& text) {
  DWORD thread = 0;
  for (char16_t c : text) thread = user::PostCharInput(c);
  Settle(thread);
}

HWND WaitForPopupMenu(DWORD timeoutMs) {
  HWND menu = nullptr;
  WaitUntil([&] { return (menu = user::OpenPopupMenuWindow()) != nullptr; }, timeoutMs);
  if (menu) WaitIdle(menu, timeoutMs);
  return menu;
}

bool ChooseMenuItem(const std::u16string& text, DWORD timeoutMs) {
  HWND menu = WaitForPopupMenu(timeoutMs);
  return menu && user::ChoosePopupMenuItem(text.c_str(), 0);
}

bool ChooseMenuItemById(UINT id, DWORD timeoutMs) {
  HWND menu = WaitForPopupMenu(timeoutMs);
  return menu && user::ChoosePopupMenuItem(nullptr, id);
}

bool SaveWindowPng(HWND hwnd, const std::string& hostPath) {
  if (!IsWindow(hwnd)) return false;
  WaitIdle(hwnd, kIdleMs);
  auto picture = user::CaptureWindow(hwnd);
  return picture->width > 0 && gdi::WriteSurfacePng(*picture, hostPath);
}

std::u16string WindowText(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  int n = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace winplat::testing
