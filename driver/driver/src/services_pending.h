// The driver services this plug-in calls, until the shared ones are built in.
#pragma once

#include <windows.h>
#include <winspool.h>

PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer);
int WideToNarrow(char* narrow, const WCHAR* wide, int capacity);
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
void CutPathToFolder(WCHAR* path);
