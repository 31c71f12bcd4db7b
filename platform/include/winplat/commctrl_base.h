// What every common control shares: InitCommonControlsEx and the common notification codes.
#pragma once

#include <winplat/types.h>
#include <winplat/user.h>

// Supplies what the control headers build on: a caller fills this record with its size and a mask
// of control classes, then passes it to InitCommonControlsEx before creating those controls.
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_LINK_CLASS 0x00008000

// Unsigned, so the subtractions below wrap to the top of the range: NM_CLICK is 0xFFFFFFFE.
#define NM_FIRST 0U
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

WINPLAT_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
