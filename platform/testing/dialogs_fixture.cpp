// The test API for dialogs, message boxes and the standard controls. Each call runs in the
// process that owns the window (winplat_testing/remote.h); message boxes are read in every
// process of the machine.
#include "winplat_testing/dialogs.h"

#include "winplat_testing/remote.h"
#include "winplat_testing/windows.h"

#include "kernel/clock.h"
#include "user/agent_ops.h"
#include "user/registry.h"

namespace winplat::testing {
namespace {

struct Box {
  MessageBoxInfo info;
  bool visible = false;
};

// The boxes of this process, then of the other processes that list a dialog window.
std::vector<Box> BoxesOfMachine() {
  std::vector<DWORD> processes{GetCurrentProcessId()};
  for (const auto& entry : user::window_registry::OtherWindows())
    if (user::window_registry::SameText(entry.className, u"#32770") &&
        std::find(processes.begin(), processes.end(), entry.processId) == processes.end())
      processes.push_back(entry.processId);
  std::vector<Box> out;
  for (DWORD process : processes)
    for (const auto& b :
         remote::RunIn<std::vector<user::agent::BoxView>>(process, "test.message_boxes", 0))
      out.push_back({{b.hwnd, b.text, b.caption, b.flags, b.owner, b.threadId}, b.visible});
  return out;
}

}  // namespace

std::vector<MessageBoxInfo> OpenMessageBoxes() {
  std::vector<MessageBoxInfo> out;
  for (const Box& b : BoxesOfMachine()) out.push_back(b.info);
  return out;
}

std::optional<MessageBoxInfo> WaitForMessageBox(DWORD timeoutMs) {
  std::optional<MessageBoxInfo> found;
  clock::PollUntil(
      [&] {
        for (const Box& b : BoxesOfMachine()) {
          if (b.visible) {
            found = b.info;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  if (found) WaitIdle(found->hwnd, timeoutMs);
  return found;
}

bool AnswerMessageBox(HWND box, int buttonId) {
  return remote::Run<bool>(box, "test.answer_box_id", box, buttonId);
}

bool AnswerMessageBox(HWND box, const std::u16string& buttonText) {
  return remote::Run<bool>(box, "test.answer_box_text", box, buttonText);
}

bool ChooseComboEntry(HWND combo, int index, DWORD timeoutMs) {
  return remote::Run<bool>(combo, "test.choose_combo_index", combo, index, timeoutMs);
}

bool ChooseComboEntry(HWND combo, const std::u16string& text, DWORD timeoutMs) {
  return remote::Run<bool>(combo, "test.choose_combo_text", combo, text, timeoutMs);
}

void SendShiftedKey(UINT vk) {
  remote::RunIn<bool>(remote::KeyboardProcess(), "test.shifted_key", vk);
}

HWND FocusOf(HWND hwnd) { return remote::Run<HWND>(hwnd, "test.focus_of", hwnd); }

ControlState ReadControl(HWND control) {
  const auto v = remote::Run<user::agent::ControlView>(control, "test.read_control", control);
  ControlState s;
  s.className = v.className;
  s.text = v.text;
  s.enabled = v.enabled;
  s.visible = v.visible;
  s.focused = v.focused;
  s.check = v.check;
  s.selection = v.selection;
  s.entries = v.entries;
  s.selStart = v.selStart;
  s.selEnd = v.selEnd;
  s.dropped = v.dropped;
  return s;
}

}  // namespace winplat::testing
