// The driver services this plug-in calls, until the shared ones are built in.
#pragma once

#include <windows.h>
#include <winspool.h>

PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer);
int WideToNarrow(char* narrow, const WCHAR* wide, int capacity);
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
void CutPathToFolder(WCHAR* path);

struct PrivateDevmode;
// The printer's identity block read into the two records; 1 when it answered. The printer is
// named in full by printerName.
int QueryJobPrinterRibbon(PrivateDevmode* dm, DEVMODEW* publicDm, const WCHAR* printerName,
                          HANDLE printer);
