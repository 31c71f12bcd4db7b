// The test API for dialogs, message boxes and the standard controls.
#include "winplat_testing/dialogs.h"

#include "winplat_testing/windows.h"

#include "kernel/clock.h"
#include "user/msgbox/msgbox_internal.h"
#include "user/user_state.h"

#include <winplat/controls.h>

namespace winplat::testing {
namespace {

template <class Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs) {
  const auto deadline = clock::Now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (clock::Now() >= deadline) return false;
    clock::SleepFor(2);
  }
}

std::u16string WithoutAmpersands(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

std::u16string ClassOf(HWND hwnd) {
  WCHAR name[64];
  const int n = GetClassNameW(hwnd, name, 64);
  std::u16string out(name, static_cast<size_t>(n > 0 ? n : 0));
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

std::u16string ItemText(HWND control, UINT lenMessage, UINT textMessage, int index) {
  const LRESULT n = SendMessageW(control, lenMessage, static_cast<WPARAM>(index), 0);
  if (n < 0) return {};
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendMessageW(control, textMessage, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace

std::vector<MessageBoxInfo> OpenMessageBoxes() {
  std::vector<MessageBoxInfo> out;
  for (const auto& b : user::msgbox::OpenBoxes())
    out.push_back({b.hwnd, b.text, b.caption, b.flags, b.owner, b.threadId});
  return out;
}

std::optional<MessageBoxInfo> WaitForMessageBox(DWORD timeoutMs) {
  std::optional<MessageBoxInfo> found;
  WaitUntil(
      [&] {
        const auto boxes = OpenMessageBoxes();
        for (const auto& b : boxes) {
          if (IsWindowVisible(b.hwnd)) {
            found = b;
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
  HWND button = GetDlgItem(box, buttonId);
  if (!button || ClassOf(button) != u"button") return false;
  Click(button);
  return true;
}

bool AnswerMessageBox(HWND box, const std::u16string& buttonText) {
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == u"button" &&
        WithoutAmpersands(WindowText(c)) == WithoutAmpersands(buttonText)) {
      Click(c);
      return true;
    }
  }
  return false;
}

bool ChooseComboEntry(HWND combo, int index, DWORD timeoutMs) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  if (index < 0 || index >= count) return false;
  if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) {
    // A click on the arrow opens the list of either kind.
    RECT r;
    GetClientRect(combo, &r);
    ClickAt(combo, {r.right - 6, (r.top + r.bottom) / 2});
    if (!WaitUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; },
                   timeoutMs))
      return false;
  }
  // The open list is the combo box's visible popup: the owned window of its class.
  HWND list = nullptr;
  WaitUntil(
      [&] {
        list = FindTopWindowOfClass(u"ComboLBox");
        return list && IsWindowVisible(list);
      },
      timeoutMs);
  if (!list) return false;
  RECT item{}, client{};
  GetClientRect(list, &client);
  if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
      item.top < client.top || item.bottom > client.bottom)
    return false;  // not on the open list's rows
  ClickAt(list, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  return WaitUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; },
                   timeoutMs) &&
         WaitIdle(combo, timeoutMs);
}

bool ChooseComboEntry(HWND combo, const std::u16string& text, DWORD timeoutMs) {
  const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(text.c_str()));
  return at >= 0 && ChooseComboEntry(combo, static_cast<int>(at), timeoutMs);
}

void SendShiftedKey(UINT vk) {
  user::PostKeyInput(VK_SHIFT, true);
  SendKey(vk);
  const DWORD thread = user::PostKeyInput(VK_SHIFT, false);
  if (thread) user::WaitThreadIdle(thread, 5000);
}

HWND FocusOf(HWND hwnd) {
  const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
  std::lock_guard<std::mutex> lock(user::UserLock());
  auto queue = user::QueueOfThread(thread);
  return queue ? queue->focus : nullptr;
}

ControlState ReadControl(HWND control) {
  ControlState s;
  s.className = ClassOf(control);
  s.text = WindowText(control);
  s.enabled = IsWindowEnabled(control) != FALSE;
  s.visible = IsWindowVisible(control) != FALSE;
  HWND focus = FocusOf(control);
  s.focused = focus == control || (focus && IsChild(control, focus));
  if (s.className == u"button") {
    s.check = static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0));
  } else if (s.className == u"combobox") {
    s.selection = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    const int n = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) s.entries.push_back(ItemText(control, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
    s.dropped = SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) != 0;
  } else if (s.className == u"listbox") {
    s.selection = static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
    const int n = static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) s.entries.push_back(ItemText(control, LB_GETTEXTLEN, LB_GETTEXT, i));
  } else if (s.className == u"edit") {
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&s.selStart),
                 reinterpret_cast<LPARAM>(&s.selEnd));
  }
  return s;
}

}  // namespace winplat::testing
