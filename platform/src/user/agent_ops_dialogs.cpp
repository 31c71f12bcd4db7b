// The test API's dialog work in the window's own process: message boxes, combo box entries
// chosen as a user, what a control shows.
#include "user/agent.h"
#include "user/agent_ops.h"

#include "kernel/clock.h"
#include "user/msgbox/msgbox_internal.h"
#include "user/user_state.h"

#include <winplat/controls.h>

#include <algorithm>

namespace winplat::user::local {
namespace {

using agent::BoxView;
using agent::ControlView;
using agent::Operation;

// Drops the mnemonic marks of a label: "&Yes" becomes "Yes" and "A && B" becomes "A & B", since
// the character after a mark is copied without being examined. An ampersand at the very end has
// nothing to mark and stays.
std::u16string WithoutAmpersands(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// The class name with A to Z lowered, so callers compare against lower-case literals such as
// u"button". Names longer than 63 characters are cut, and a failed lookup gives an empty string,
// which matches none of them.
std::u16string ClassOf(HWND hwnd) {
  WCHAR name[64];
  const int n = GetClassNameW(hwnd, name, 64);
  std::u16string out(name, static_cast<size_t>(n > 0 ? n : 0));
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

// Serves combo boxes and list boxes alike, as the caller supplies the matching pair of messages. A
// negative length, the controls' error value, gives an empty string.
std::u16string ItemText(HWND control, UINT lenMessage, UINT textMessage, int index) {
  const LRESULT n = SendMessageW(control, lenMessage, static_cast<WPARAM>(index), 0);
  if (n < 0) return {};
  // One unit more than the length, because the control also writes a terminator; the resize below
  // removes it.
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendMessageW(control, textMessage, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

// Focus belongs to a thread's queue, so the queue of the window's own thread is asked, not that of
// the calling thread. Null when that thread has no queue or no focus window.
HWND FocusOf(HWND hwnd) {
  const DWORD thread = WindowThreadOf(hwnd);
  Locked locked;
  auto queue = QueueOfThread(locked, thread);
  return queue ? queue->focus : nullptr;
}

// Picks an entry with clicks alone: opens the list, scrolls the row into view, clicks it and waits
// for the list to close. Each wait gets the full `timeoutMs`, so the whole call can take several
// times that long.
bool ChooseComboEntry(HWND combo, int index, DWORD timeoutMs) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  // A window that is no combo box may answer the count with -1, which also fails this test.
  if (index < 0 || index >= count) return false;
  // An open list is left as it is, since a click on the arrow would close it.
  if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) {
    // A click on the arrow opens the list of either kind.
    RECT r;
    GetClientRect(combo, &r);
    ClickAt(combo, {r.right - 6, (r.top + r.bottom) / 2}, false);
    if (!clock::PollUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; },
                   timeoutMs))
      return false;
  }
  // The open list is this combo box's own: other combo boxes' hidden lists are about too.
  COMBOBOXINFO info{};
  // GetComboBoxInfo requires the structure's size to be filled in beforehand.
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(combo, &info) || !info.hwndList) return false;
  HWND list = info.hwndList;
  if (!clock::PollUntil([&] { return IsWindowVisible(list) != FALSE; }, timeoutMs)) return false;
  RECT item{}, client{};
  GetClientRect(list, &client);
  // Measures the row again on each call, as its rectangle moves with scrolling. False when the
  // list has no such row.
  auto place = [&] {
    return SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&item)) != LB_ERR;
  };
  // A row out of view is scrolled to with the arrows of the list's bar, a row a click.
  const bool bar = (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0;
  const LONG across = GetSystemMetrics(SM_CXVSCROLL);
  // On a list too short for two full arrows each gets half the height: with a bar 17 wide and a
  // list 20 high, 10 instead of 17.
  const LONG arrow = std::min<LONG>(across, client.bottom / 2);
  // With rows 20 high and a client height of 100, row 7 starts at 140 to 160 and needs three
  // clicks on the lower arrow to reach 80 to 100. The step limit ends the loop if scrolling has no
  // effect.
  for (LRESULT step = 0; place() && bar && step < count; ++step) {
    if (item.top < client.top)
      ClickAt(list, {client.right + across / 2, client.top + arrow / 2}, false);
    else if (item.bottom > client.bottom)
      ClickAt(list, {client.right + across / 2, client.bottom - 1 - arrow / 2}, false);
    else
      break;
  }
  // The loop also ends without a scroll bar or when its steps run out, so the row must be measured
  // once more before the click.
  if (!place() || item.top < client.top || item.bottom > client.bottom)
    return false;  // not on the open list's rows
  ClickAt(list, {(item.left + item.right) / 2, (item.top + item.bottom) / 2}, false);
  // The list closing is the sign that the click was taken; the combo box's thread must then become
  // idle before the caller reads the new state.
  return clock::PollUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; },
                   timeoutMs) &&
         WaitIdle(combo, timeoutMs);
}

// Fields that do not apply to the control's class keep their defaults, such as selection -1 for a
// button.
ControlView ReadControl(HWND control) {
  ControlView s;
  s.className = ClassOf(control);
  s.text = WindowText(control);
  s.enabled = IsWindowEnabled(control) != FALSE;
  s.visible = IsWindowVisible(control) != FALSE;
  HWND focus = FocusOf(control);
  // Focus on a child counts as well, as when the edit field inside a combo box has it.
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
    // The control writes both ends through these pointers, which works because this runs in the
    // process that owns it.
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&s.selStart),
                 reinterpret_cast<LPARAM>(&s.selEnd));
  }
  return s;
}

// The int argument is not read. Visibility is sampled for each box as the list is built.
const Operation kBoxes("test.message_boxes", +[](int) {
  std::vector<BoxView> out;
  for (const auto& b : msgbox::OpenBoxes())
    out.push_back({b.hwnd, b.text, b.caption, b.flags, b.owner, b.threadId,
                   IsWindowVisible(b.hwnd) != FALSE});
  return out;
});
const Operation kAnswerId("test.answer_box_id", +[](HWND box, int buttonId) {
  HWND button = GetDlgItem(box, buttonId);
  // The class is checked because a control other than a button may carry the id. True means that
  // the button was clicked, not that the box has closed.
  if (!button || ClassOf(button) != u"button") return false;
  Click(button);
  return true;
});
// Marks are removed on both sides, so "Yes" finds "&Yes"; case still matters. The first matching
// child in z-order is clicked.
const Operation kAnswerText("test.answer_box_text", +[](HWND box, std::u16string buttonText) {
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == u"button" &&
        WithoutAmpersands(WindowText(c)) == WithoutAmpersands(buttonText)) {
      Click(c);
      return true;
    }
  }
  return false;
});
const Operation kComboIndex("test.choose_combo_index", +[](HWND combo, int index, DWORD timeoutMs) {
  return ChooseComboEntry(combo, index, timeoutMs);
});
const Operation kComboText("test.choose_combo_text",
                           +[](HWND combo, std::u16string text, DWORD timeoutMs) {
                             // Starting at -1 searches from the first entry, and the whole text
                             // must match. No match gives a negative index, so nothing is opened
                             // or clicked.
                             const LRESULT at =
                                 SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(text.c_str()));
                             return at >= 0 && ChooseComboEntry(combo, static_cast<int>(at), timeoutMs);
                           });
const Operation kReadControl("test.read_control", +[](HWND control) { return ReadControl(control); });
const Operation kFocusOf("test.focus_of", +[](HWND hwnd) { return FocusOf(hwnd); });

}  // namespace
}  // namespace winplat::user::local
