// The GDI calls the window core draws with, declared weak so that the core links and runs
// (drawing nothing) in a build where a call has not landed yet. Internal to user/.
#pragma once

#include <winplat/gdi.h>
#include <winplat/gdi_icons.h>
#include <winplat/gdi_text.h>

#define WINPLAT_WEAK __attribute__((weak))
WINPLAT_WEAK HBRUSH CreateSolidBrush(COLORREF color);
WINPLAT_WEAK int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINPLAT_WEAK COLORREF SetTextColor(HDC dc, COLORREF color);
WINPLAT_WEAK COLORREF SetBkColor(HDC dc, COLORREF color);
WINPLAT_WEAK int SetBkMode(HDC dc, int mode);
WINPLAT_WEAK HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WINPLAT_WEAK HGDIOBJ GetStockObject(int index);
WINPLAT_WEAK int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
WINPLAT_WEAK BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
WINPLAT_WEAK BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                             HBRUSH flicker, UINT flags);
#undef WINPLAT_WEAK
