// Routing of the test API to the process that owns a window.
#include "winplat_testing/remote.h"

#include "user/agent_ops.h"
#include "user/registry.h"

#include <algorithm>

namespace winplat::testing::remote {

DWORD ProcessOf(HWND hwnd) {
  const DWORD process = user::agent::ProcessOfHandle(hwnd);
  return process ? process : GetCurrentProcessId();
}

std::vector<DWORD> OtherProcesses() {
  std::vector<DWORD> out;
  for (const auto& entry : user::window_registry::OtherWindows())
    if (std::find(out.begin(), out.end(), entry.processId) == out.end())
      out.push_back(entry.processId);
  return out;
}

DWORD ProcessOfThread(DWORD threadId) {
  for (const auto& entry : user::window_registry::OtherWindows())
    if (entry.threadId == threadId) return entry.processId;
  return GetCurrentProcessId();
}

DWORD KeyboardProcess() {
  const DWORD self = GetCurrentProcessId();
  if (RunIn<HWND>(self, "test.own_foreground", 0)) return self;
  const HWND recorded = user::window_registry::RecordedForeground();
  if (user::agent::IsOtherProcess(recorded) && user::window_registry::Find(recorded))
    return user::agent::ProcessOfHandle(recorded);
  return self;
}

DWORD PointerProcess(POINT screen) {
  const DWORD self = GetCurrentProcessId();
  if (RunIn<bool>(self, "test.at_point", screen)) return self;
  const DWORD keyboard = KeyboardProcess();
  if (keyboard != self && RunIn<bool>(keyboard, "test.at_point", screen)) return keyboard;
  for (DWORD process : OtherProcesses())
    if (RunIn<bool>(process, "test.at_point", screen)) return process;
  return self;
}

std::vector<MessageBoxInfo> OpenMessageBoxesOf(DWORD processId) {
  std::vector<MessageBoxInfo> out;
  for (const auto& b : RunIn<std::vector<user::agent::BoxView>>(processId, "test.message_boxes", 0))
    out.push_back({b.hwnd, b.text, b.caption, b.flags, b.owner, b.threadId});
  return out;
}

}  // namespace winplat::testing::remote
