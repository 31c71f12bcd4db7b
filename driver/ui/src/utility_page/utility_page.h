// The device sheet's "Utility" page (dialog 1140): one icon button that starts the firmware
// update program for the sheet's printer. The page procedure is UtilityPageProc (ui_pages.h).
#pragma once

#include <windows.h>

// The resource id of the icon that the page's icon button `control` (IDC_FIRMWARE_UPDATE
// and the two hidden ones) shows now; 0 when it shows none.
int UtilityIconId(HWND page, int control);
