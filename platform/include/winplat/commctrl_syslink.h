// The SysLink control.
#pragma once

#include <winplat/commctrl_base.h>

#define WC_LINK u"SysLink"

#define LWS_TRANSPARENT 0x0001
#define LWS_IGNORERETURN 0x0002

#define MAX_LINKID_TEXT 48
#define L_MAX_URL_LENGTH (2048 + 32 + sizeof("://"))

#define LIF_ITEMINDEX 0x00000001
#define LIF_STATE 0x00000002
#define LIF_ITEMID 0x00000004
#define LIF_URL 0x00000008

#define LIS_FOCUSED 0x00000001
#define LIS_ENABLED 0x00000002
#define LIS_VISITED 0x00000004

// One link of the text: its index, the id= and href= of its <a> tag.
typedef struct tagLITEM {
  UINT mask;
  int iLink;
  UINT state;
  UINT stateMask;
  WCHAR szID[MAX_LINKID_TEXT];
  WCHAR szUrl[L_MAX_URL_LENGTH];
} LITEM, *PLITEM;

// NM_CLICK and NM_RETURN from a SysLink.
typedef struct tagNMLINK {
  NMHDR hdr;
  LITEM item;
} NMLINK, *PNMLINK;

#define LM_HITTEST (WM_USER + 0x300)

// LM_HITTEST: the link at a client point, if any.
typedef struct tagLHITTESTINFO {
  POINT pt;
  LITEM item;
} LHITTESTINFO, *PLHITTESTINFO;
