// The Win32 window calls that reach another process's window through its agent. Internal to
// user/; the user lock is never held across any of them.
#pragma once

#include <winplat/user.h>

namespace winplat::user::remote {

// A system message whose parameters are pointers: it cannot be posted, in or across
// processes (ERROR_MESSAGE_SYNC_ONLY), nor sent to another process.
bool CarriesPointers(UINT message);

BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessageTimeoutW to another process's window: integer messages, WM_GETTEXT and
// WM_SETTEXT; other pointer messages fail with ERROR_NOT_SUPPORTED.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
             PDWORD_PTR result);
BOOL Show(HWND hwnd, int command);
// Restores the window when it is minimised and makes it the machine's foreground window.
BOOL Foreground(HWND hwnd);
// Tells the process of `hwnd` (another one) that its window lost the foreground.
void LoseForeground(HWND hwnd);

}  // namespace winplat::user::remote

namespace winplat::user {
// This process's foreground window lets go: its thread deactivates it on its own loop.
// The user lock not held.
void DropForeground();
}  // namespace winplat::user
