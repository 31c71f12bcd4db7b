// The tab control: a row of tabs over a display area; one tab is selected.
#pragma once

#include <winplat/commctrl_base.h>

// Declares how a program drives a tab control. Tabs go in as TCITEMW records, and the control
// reports where their pages fit. A change of selection by the user comes back through WM_NOTIFY,
// while the TabCtrl_ macros wrap some of the messages in SendMessageW.
#define WC_TABCONTROLW u"SysTabControl32"

// Styles.
#define TCS_TABS 0x0000
// Zero like TCS_TABS: a default, not a bit that can be tested.
#define TCS_SINGLELINE 0x0000
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_FOCUSNEVER 0x8000

// TCITEMW.mask.
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

typedef struct tagTCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMW, *LPTCITEMW;

typedef struct tagTCHITTESTINFO {
  POINT pt;
  UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
// Either bit means a tab was hit, so test with & rather than for equality.
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

// Messages.
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)

// Notifications (WM_NOTIFY with an NMHDR). TCN_SELCHANGING answered TRUE keeps the selection.
#define TCN_FIRST (0U - 550U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
// Wraps as unsigned: 0 - 551 is 0xFFFFFDD9.
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

#define TabCtrl_GetItemCount(h) static_cast<int>(SendMessageW(h, TCM_GETITEMCOUNT, 0, 0))
#define TabCtrl_GetCurSel(h) static_cast<int>(SendMessageW(h, TCM_GETCURSEL, 0, 0))
// Gives the previously selected index, or -1, and sends no TCN_SELCHANGE, so the caller must
// switch pages itself.
#define TabCtrl_SetCurSel(h, i) static_cast<int>(SendMessageW(h, TCM_SETCURSEL, (i), 0))
#define TabCtrl_InsertItem(h, i, item) \
  static_cast<int>(SendMessageW(h, TCM_INSERTITEMW, (i), reinterpret_cast<LPARAM>(item)))
// Changes rect in place: larger TRUE turns a display area into the window rectangle around it,
// FALSE does the reverse.
#define TabCtrl_AdjustRect(h, larger, rect) \
  SendMessageW(h, TCM_ADJUSTRECT, (larger), reinterpret_cast<LPARAM>(rect))
#define TabCtrl_GetItemRect(h, i, rect) \
  static_cast<BOOL>(SendMessageW(h, TCM_GETITEMRECT, (i), reinterpret_cast<LPARAM>(rect)))
#define TabCtrl_DeleteAllItems(h) static_cast<BOOL>(SendMessageW(h, TCM_DELETEALLITEMS, 0, 0))
