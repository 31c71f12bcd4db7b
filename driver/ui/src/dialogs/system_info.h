// The "System Information" sheet of the Maintenance page: the printer's resolution and the
// card's printable area in printer dots, for the sheet's settings.
#pragma once

#include <windows.h>

#include "ui_resource_ids.h"

struct PageParam;

inline constexpr int kSystemInfoTemplate = IDD_SYSTEM_INFO;

// Shows the one-page sheet modally over `parent`: 0 when the resource library holds no
// template for it, else 1.
int ShowSystemInformation(PageParam* param, HWND parent);

// Page procedure of the System Information template; lParam of its page: the PageParam.
INT_PTR CALLBACK SystemInfoPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
