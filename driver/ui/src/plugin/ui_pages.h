// The page procedures the sheets register.
#pragma once

#include <windows.h>

INT_PTR CALLBACK CardRibbonPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The "Graphics" and "Graphics(Back)" pages.
INT_PTR CALLBACK GraphicsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MaintenancePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The device sheet's one page.
INT_PTR CALLBACK UtilityPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
