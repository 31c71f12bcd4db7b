// The test API for windows: find windows and controls, act as a user through real input,
// wait on the one clock, choose popup menu items, save windows as PNG.
//
// Every action goes through the input path a user's would take (a click is a press and a
// release over the control, queued to the window's thread and handled by its message loop);
// no window procedure is called from the test's thread. Waits are bounded, on the one clock.
// Every call works on a window of another process of the machine as well: it runs in the
// window's own process (winplat_testing/remote.h).
#pragma once

#include <windows.h>

#include "winplat_testing/waits.h"

#include <string>

namespace winplat::testing {

// The first visible top-level window of the machine whose title is `title` (without regard to
// case) and, when given, whose class is `className`; this process's first, then the other
// processes'. Null when there is none.
HWND FindTopWindow(const std::u16string& title, const WCHAR* className = nullptr);
// A top-level window of the class (this process's first, then the machine's), or null.
HWND FindTopWindowOfClass(const std::u16string& className);
// The descendant of `parent` with the control id, or null.
HWND FindControl(HWND parent, int id);
// The descendant of `parent` with the text (and class, when given), or null.
HWND FindChildByText(HWND parent, const std::u16string& text, const WCHAR* className = nullptr);

// Waits until a visible top-level window titled `title` exists; null on time-out.
HWND WaitForWindow(const std::u16string& title, DWORD timeoutMs = kTestWaitMs);
// Waits until the thread that owns `hwnd` (or `threadId`) waits in its message loop with
// nothing to handle. False on time-out.
bool WaitIdle(HWND hwnd, DWORD timeoutMs = kTestWaitMs);
bool WaitThreadIdle(DWORD threadId, DWORD timeoutMs = kTestWaitMs);

// The centre of a window's client area in screen coordinates.
POINT CenterOf(HWND hwnd);

// Mouse input at a screen point: a press and a release of the left button (or the right).
void PressAt(POINT screen, bool right = false);
void ReleaseAt(POINT screen, bool right = false);
void MoveTo(POINT screen);
// A left click at the centre of the window, or at a point of its client area.
void Click(HWND hwnd);
void ClickAt(HWND hwnd, POINT client, bool right = false);
void DoubleClick(HWND hwnd);
// Keys for the focus window: press and release each virtual key.
void SendKey(UINT vk);
void SendKeys(std::initializer_list<UINT> keys);
// Types text into the focus window as WM_CHAR messages.
void TypeText(const std::u16string& text);
// Turns the mouse wheel by `notches` (positive away from the user, towards the top of a
// list): WM_MOUSEWHEEL for the focus window.
void TurnWheel(int notches);

// Chooses an item of the open popup menu by its text ('&' ignored) or by its id, after
// waiting (bounded) for the menu to open. False when no menu opened or it has no such item.
bool ChooseMenuItem(const std::u16string& text, DWORD timeoutMs = kTestWaitMs);
bool ChooseMenuItemById(UINT id, DWORD timeoutMs = kTestWaitMs);
// The open popup menu's window, waiting for it; null on time-out.
HWND WaitForPopupMenu(DWORD timeoutMs = kTestWaitMs);

// Saves the window, with its children and the owned popups overlapping it (an open
// drop-down list), as a PNG at a host path, after waiting for its thread to be idle.
bool SaveWindowPng(HWND hwnd, const std::string& hostPath);

// The window's text as the user sees it (WM_GETTEXT).
std::u16string WindowText(HWND hwnd);

}  // namespace winplat::testing
