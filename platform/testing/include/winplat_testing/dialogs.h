// The test API for dialogs, message boxes and the standard controls: answer and read message
// boxes, choose combo box entries as a user, read what a control shows.
//
// Acts go through the input path (winplat_testing/windows.h); reads ask the control on its
// own thread (SendMessageW) or read the window's state.
#pragma once

#include <windows.h>

#include "winplat_testing/waits.h"

#include <optional>
#include <string>
#include <vector>

namespace winplat::testing {

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT flags = 0;       // the MB_ flags MessageBoxW was given
  HWND owner = nullptr;  // as given, the desktop window included
  DWORD threadId = 0;
};

// The message boxes open now in the machine: this process's, the oldest first, then those of
// the other processes (winplat_testing/remote.h reads one process's).
std::vector<MessageBoxInfo> OpenMessageBoxes();
// Waits (bounded, on the one clock) until a message box is open and its thread idle; the
// oldest open one, or nothing on time-out.
std::optional<MessageBoxInfo> WaitForMessageBox(DWORD timeoutMs = kTestWaitMs);
// Clicks the box's button with that id (IDOK, IDCANCEL, ...) or that caption ('&' ignored).
// False when the box has no such button.
bool AnswerMessageBox(HWND box, int buttonId);
bool AnswerMessageBox(HWND box, const std::u16string& buttonText);

// Opens a combo box's list with a click and clicks the entry, as a user chooses. False when
// there is no such entry or the list did not open.
bool ChooseComboEntry(HWND combo, int index, DWORD timeoutMs = kTestWaitMs);
bool ChooseComboEntry(HWND combo, const std::u16string& text, DWORD timeoutMs = kTestWaitMs);

// What a control shows.
struct ControlState {
  std::u16string className;
  std::u16string text;       // the window text (an edit's or a combo box's field)
  bool enabled = false;
  bool visible = false;
  bool focused = false;      // it has the focus of its thread
  UINT check = 0;            // BM_GETCHECK of a button
  int selection = -1;        // the current selection of a list or combo box
  std::vector<std::u16string> entries;  // the entries of a list or combo box
  DWORD selStart = 0, selEnd = 0;       // an edit's selection
  bool dropped = false;                 // a combo box's list is open
};
ControlState ReadControl(HWND control);

// A key pressed and released while Shift is held (Shift+Tab).
void SendShiftedKey(UINT vk);

// The focus window of a thread (of the thread of `hwnd`), or null.
HWND FocusOf(HWND hwnd);

}  // namespace winplat::testing
