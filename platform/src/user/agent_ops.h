// The test API's work inside the process that owns the window: acts as a user, reads and
// pictures, each also a named agent operation ("test.*") so that a test in another process
// has it done here. Internal to winplat; the test API (winplat_testing) routes to them.
#pragma once

#include "user/agent_wire.h"

#include <string>
#include <vector>

namespace winplat::user::local {

// This process's first visible top-level window with the title (without regard to case)
// and, when `className` is not empty, the class.
HWND FindTop(const std::u16string& title, const std::u16string& className);
// This process's first top-level window of the class.
HWND FindTopOfClass(const std::u16string& className);
bool WaitIdle(HWND hwnd, DWORD timeoutMs);
// The window's text (WM_GETTEXT on its thread).
std::u16string WindowText(HWND hwnd);
// A left click at the window's centre, or at a point of its client area.
void Click(HWND hwnd);
void ClickAt(HWND hwnd, POINT client, bool right);
// A key pressed and released for the focus window; a character typed.
void SendKey(UINT vk);

}  // namespace winplat::user::local

namespace winplat::user::agent {

// A message box as the test API reads it.
struct BoxView {
  HWND hwnd = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT flags = 0;
  HWND owner = nullptr;
  DWORD threadId = 0;
  bool visible = false;
};

// What a control shows (the test API's ControlState).
struct ControlView {
  std::u16string className;
  std::u16string text;
  bool enabled = false;
  bool visible = false;
  bool focused = false;
  UINT check = 0;
  int selection = -1;
  std::vector<std::u16string> entries;
  DWORD selStart = 0, selEnd = 0;
  bool dropped = false;
};

inline void Put(Writer& w, const BoxView& b) {
  Put(w, b.hwnd);
  Put(w, b.text);
  Put(w, b.caption);
  Put(w, b.flags);
  Put(w, b.owner);
  Put(w, b.threadId);
  Put(w, b.visible);
}
inline void Get(Reader& r, BoxView& b) {
  Get(r, b.hwnd);
  Get(r, b.text);
  Get(r, b.caption);
  Get(r, b.flags);
  Get(r, b.owner);
  Get(r, b.threadId);
  Get(r, b.visible);
}
inline void Put(Writer& w, const ControlView& c) {
  Put(w, c.className);
  Put(w, c.text);
  Put(w, c.enabled);
  Put(w, c.visible);
  Put(w, c.focused);
  Put(w, c.check);
  Put(w, c.selection);
  Put(w, c.entries);
  Put(w, c.selStart);
  Put(w, c.selEnd);
  Put(w, c.dropped);
}
inline void Get(Reader& r, ControlView& c) {
  Get(r, c.className);
  Get(r, c.text);
  Get(r, c.enabled);
  Get(r, c.visible);
  Get(r, c.focused);
  Get(r, c.check);
  Get(r, c.selection);
  Get(r, c.entries);
  Get(r, c.selStart);
  Get(r, c.selEnd);
  Get(r, c.dropped);
}

}  // namespace winplat::user::agent
