// Shell folders, under the name the code includes.
#pragma once

#include <windows.h>

#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// Only CSIDL_COMMON_DOCUMENTS (C:\Users\Public\Documents, which always exists) is known; any
// other folder gives E_INVALIDARG. path holds MAX_PATH characters.
WINPLAT_API HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags,
                                     LPWSTR path);

#define SHGetFolderPath SHGetFolderPathW
