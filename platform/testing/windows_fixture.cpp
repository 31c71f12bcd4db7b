// The test API for windows: lookups, user input through the input path, waits, pictures.
// Each call runs in the process that owns the window (winplat_testing/remote.h).
#include "winplat_testing/windows.h"

#include "winplat_testing/remote.h"

#include "kernel/clock.h"
#include "user/agent_ops.h"
#include "user/registry.h"

#include <filesystem>
#include <vector>

namespace winplat::testing {
namespace {

std::u16string OrEmpty(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

DWORD Mouse(POINT screen, UINT message, WPARAM keys) {
  return remote::RunIn<DWORD>(remote::PointerProcess(screen), "test.mouse", screen, message, keys);
}

// The process with an open popup menu (this one first), and the menu.
std::pair<DWORD, HWND> OpenPopup() {
  const DWORD self = GetCurrentProcessId();
  if (HWND menu = remote::RunIn<HWND>(self, "test.popup", 0)) return {self, menu};
  for (DWORD process : remote::OtherProcesses())
    if (HWND menu = remote::RunIn<HWND>(process, "test.popup", 0)) return {process, menu};
  return {0, nullptr};
}

bool ChooseFromPopup(const std::u16string& text, UINT id, bool byText, DWORD timeoutMs) {
  std::pair<DWORD, HWND> open;
  clock::PollUntil([&] { return (open = OpenPopup()).second != nullptr; }, timeoutMs);
  return open.second && remote::RunIn<bool>(open.first, "test.choose_menu", text, id, byText);
}

}  // namespace

HWND FindTopWindow(const std::u16string& title, const WCHAR* className) {
  const std::u16string cls = OrEmpty(className);
  if (HWND hwnd = user::local::FindTop(title, cls)) return hwnd;
  // Another process's, asked only of a process that lists a window of that title and class.
  std::vector<DWORD> asked;
  for (const auto& entry : user::window_registry::OtherWindows()) {
    if (!user::window_registry::SameText(entry.title, title)) continue;
    if (!cls.empty() && !user::window_registry::SameText(entry.className, cls)) continue;
    if (std::find(asked.begin(), asked.end(), entry.processId) != asked.end()) continue;
    asked.push_back(entry.processId);
    if (HWND hwnd = remote::RunIn<HWND>(entry.processId, "test.find_top", title, cls)) return hwnd;
  }
  return nullptr;
}

HWND FindTopWindowOfClass(const std::u16string& className) {
  return FindWindowExW(nullptr, nullptr, className.c_str(), nullptr);
}

HWND FindControl(HWND parent, int id) {
  return remote::Run<HWND>(parent, "test.find_control", parent, id);
}

HWND FindChildByText(HWND parent, const std::u16string& text, const WCHAR* className) {
  return remote::Run<HWND>(parent, "test.find_child_text", parent, text, OrEmpty(className));
}

HWND WaitForWindow(const std::u16string& title, DWORD timeoutMs) {
  HWND found = nullptr;
  clock::PollUntil([&] { return (found = FindTopWindow(title)) != nullptr; }, timeoutMs);
  return found;
}

bool WaitIdle(HWND hwnd, DWORD timeoutMs) {
  return remote::Run<bool>(hwnd, "test.wait_idle", hwnd, timeoutMs);
}

bool WaitThreadIdle(DWORD threadId, DWORD timeoutMs) {
  return remote::RunIn<bool>(remote::ProcessOfThread(threadId), "test.wait_thread_idle", threadId,
                             timeoutMs);
}

POINT CenterOf(HWND hwnd) { return remote::Run<POINT>(hwnd, "test.center", hwnd); }

void MoveTo(POINT screen) { Mouse(screen, WM_MOUSEMOVE, 0); }

void PressAt(POINT screen, bool right) {
  Mouse(screen, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON);
}

void ReleaseAt(POINT screen, bool right) {
  Mouse(screen, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0);
}

void ClickAt(HWND hwnd, POINT client, bool right) {
  remote::Run<bool>(hwnd, "test.click_at", hwnd, client, right);
}

void Click(HWND hwnd) { remote::Run<bool>(hwnd, "test.click", hwnd); }

void DoubleClick(HWND hwnd) { remote::Run<bool>(hwnd, "test.double_click", hwnd); }

void SendKey(UINT vk) { remote::RunIn<bool>(remote::KeyboardProcess(), "test.key", vk); }

void SendKeys(std::initializer_list<UINT> keys) {
  for (UINT vk : keys) SendKey(vk);
}

void TypeText(const std::u16string& text) {
  remote::RunIn<bool>(remote::KeyboardProcess(), "test.type", text);
}

void TurnWheel(int notches) {
  remote::RunIn<bool>(remote::KeyboardProcess(), "test.wheel", notches);
}

HWND WaitForPopupMenu(DWORD timeoutMs) {
  HWND menu = nullptr;
  clock::PollUntil([&] { return (menu = OpenPopup().second) != nullptr; }, timeoutMs);
  return menu;
}

bool ChooseMenuItem(const std::u16string& text, DWORD timeoutMs) {
  return ChooseFromPopup(text, 0, true, timeoutMs);
}

bool ChooseMenuItemById(UINT id, DWORD timeoutMs) {
  return ChooseFromPopup(u"", id, false, timeoutMs);
}

bool SaveWindowPng(HWND hwnd, const std::string& hostPath) {
  // The owner writes the picture; a relative path means the test's folder, not its.
  std::error_code ec;
  const std::string path = std::filesystem::absolute(hostPath, ec).string();
  return remote::Run<bool>(hwnd, "test.save_png", hwnd, ec ? hostPath : path);
}

std::u16string WindowText(HWND hwnd) {
  return remote::Run<std::u16string>(hwnd, "test.window_text", hwnd);
}

}  // namespace winplat::testing
