// Small system helpers both plug-ins share.
#pragma once

#include <windows.h>
#include <winspool.h>

// The printer's PRINTER_INFO_2W in one malloc block that the caller frees, or null (logged).
PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer);

// Cuts `path` in place after its last '\' or '/'; a text without either becomes empty.
void CutPathToFolder(WCHAR* path);

// Converts `wide` with the OEM code page into `narrow`, cut to whole characters so that it
// and its terminator fit in `capacity` bytes. Always 1.
int WideToNarrow(char* narrow, const WCHAR* wide, int capacity);

// 1 x64, 2 Itanium, 0 any other processor or a system not of the NT family.
int GetProcessorArchitecture();

// 0 before Windows Vista (major version below 6), 1 Vista (6.0), 2 Windows 7 to 8.1 (6.1 and
// later 6.x), 3 a major version above 6; 1 when the version cannot be read.
int GetWindowsVersionClass();
