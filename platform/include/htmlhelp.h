// HTML Help: opens a compiled help file's topic in its own window.
#pragma once

#include <windows.h>

#define HH_DISPLAY_TOPIC 0x0000
#define HH_CLOSE_ALL 0x0012

// The help window's handle, or null when the file cannot be opened. The machine has no help
// viewer: each call is recorded (winplat_testing/help.h) and the result is null.
WINPLAT_API HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// The calls' UNICODE names, as Windows' headers define them.
#define HtmlHelp HtmlHelpW
