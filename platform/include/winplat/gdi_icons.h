// Icons and cursors as GDI objects: a colour bitmap (32-bit ones may carry alpha) and a mask.
// Included by gdi.h.
#pragma once

#include <winplat/types.h>

typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;   // AND mask; twice the height with a null colour bitmap (monochrome)
  HBITMAP hbmColor;  // XOR bitmap
} ICONINFO, *PICONINFO;

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

// Copies the bitmaps; the caller keeps and deletes its own.
WINPLAT_API HICON CreateIconIndirect(PICONINFO info);
// Fills info with new copies of the icon's bitmaps, which the caller deletes.
WINPLAT_API BOOL GetIconInfo(HICON icon, PICONINFO info);
WINPLAT_API HICON CopyIcon(HICON icon);
WINPLAT_API BOOL DestroyIcon(HICON icon);
WINPLAT_API BOOL DestroyCursor(HCURSOR cursor);
// Draws the icon stretched to width x height (0: its own size, or the system size with
// DI_DEFAULTSIZE); flicker-free brush and step are not supported and must be null and 0.
WINPLAT_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height,
                            UINT step, HBRUSH flickerFreeBrush, UINT flags);
WINPLAT_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
