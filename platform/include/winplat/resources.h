// Resources carried inside a module: found by type and name through the module's handle.
// A library built here carries them as a table in its own image (v820_add_resources in
// cmake/V820.cmake; layout in winplat/resource_table.h).
#pragma once

#include <winplat/modules.h>
#include <winplat/types.h>

// A null module names the program. Names and types are integer ids (MAKEINTRESOURCE), "#n"
// for id n, or strings compared without regard to case, as file names are. Of the entries of
// that type and name in several languages, the neutral one is found first, then English (US),
// then the first of any language.
WINPLAT_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's bytes, valid while the module stays loaded; no copy is made.
WINPLAT_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WINPLAT_API LPVOID LockResource(HGLOBAL resourceData);
WINPLAT_API DWORD SizeofResource(HMODULE module, HRSRC resource);
// The entry of that language; LANG_NEUTRAL chooses as FindResourceW does.
WINPLAT_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

#define FindResource FindResourceW
#define FindResourceEx FindResourceExW

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#define LANG_NEUTRAL 0x00
#define LANG_CHINESE 0x04
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define MAKELANGID(primary, sub) \
  (static_cast<WORD>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary)))

// String `id` of the module's string table. With cchBufferMax 0, *(LPWSTR*)buffer receives a
// read-only pointer to the string in the module's image (not terminated) and the result is its
// length; otherwise at most cchBufferMax - 1 characters are copied and terminated. 0 when the
// string is missing or empty.
WINPLAT_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int cchBufferMax);
#define LoadString LoadStringW

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// The system icons of a null instance (LoadIconW, LoadImageW).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// A bitmap compatible with the screen, from the module's RT_BITMAP resource.
WINPLAT_API HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// IMAGE_BITMAP (a DIB section with LR_CREATEDIBSECTION, else a screen-compatible bitmap) or
// IMAGE_ICON (the group's entry nearest cx x cy; 0 means the system metric with
// LR_DEFAULTSIZE, else the image's own size). LR_SHARED hands out one object per resource,
// never freed.
WINPLAT_API HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy,
                              UINT flags);
// The icon at the system's icon size, shared; a null instance gives the IDI_ system icons.
WINPLAT_API HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
#define LoadBitmap LoadBitmapW
#define LoadImage LoadImageW
#define LoadIcon LoadIconW

// The id of the icon of a group resource (GRPICONDIR) nearest cx x cy.
WINPLAT_API int LookupIconIdFromDirectoryEx(PBYTE directory, BOOL icon, int cx, int cy,
                                            UINT flags);
// An icon from an RT_ICON resource's bytes (a DIB with its AND mask, or a PNG); version
// 0x00030000; cx, cy 0 keep the image's size.
WINPLAT_API HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD version,
                                           int cx, int cy, UINT flags);
