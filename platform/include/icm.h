// Colour management: the machine's colour folder and its standard profiles.
#pragma once

#include <windows.h>

// 'sRGB' as one 32-bit value, first letter in the most significant byte.
#define LCS_sRGB 0x73524742

// The machine's colour folder ("C:\Windows\System32\spool\drivers\color"). machineName must be
// null (this machine). *size is in bytes, the NUL included, in and out; a buffer too small
// gives FALSE, ERROR_INSUFFICIENT_BUFFER and the size needed.
WINPLAT_API BOOL GetColorDirectoryA(LPCSTR machineName, LPSTR buffer, LPDWORD size);
// The full path of the standard profile of a colour space; only LCS_sRGB has one. Sizes as
// GetColorDirectoryA; another space gives ERROR_FILE_NOT_FOUND.
WINPLAT_API BOOL GetStandardColorSpaceProfileA(LPCSTR machineName, DWORD profileId, LPSTR profile,
                                               LPDWORD size);
