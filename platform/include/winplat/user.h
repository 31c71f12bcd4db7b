// Windows and messages: classes, windows, per-thread queues, sending and posting, timers,
// focus, capture, painting, coordinates, system metrics and colours, cursors, popup menus.
#pragma once

#include <winplat/errors.h>
#include <winplat/gdi.h>
#include <winplat/types.h>

// Declares the window system: the structures, constants and calls through which a program
// registers a class, creates windows of it and serves their messages. RegisterClassExW ties a
// class name to a WNDPROC, and CreateWindowExW makes a window by that name. A loop of GetMessageW,
// TranslateMessage and DispatchMessageW then carries queued messages to the procedure, which
// passes on what it does not handle to DefWindowProcW. SendMessageW reaches the procedure without
// the queue and returns its result. Constants are grouped by the message or call that takes them,
// and many groups reuse the same small numbers.
typedef DWORD_PTR* PDWORD_PTR;
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

#ifndef ERROR_INVALID_MENU_HANDLE
// These codes are defined only where a header included earlier has not done so, which keeps this
// header from clashing with winplat/errors.h.
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444L
#endif
#ifndef ERROR_MESSAGE_SYNC_ONLY
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#endif
#ifndef ERROR_NO_TIMER_RESOURCES
#define ERROR_NO_TIMER_RESOURCES 1402L
#endif

// One queue entry. GetMessageW or PeekMessageW fills it, and the same record goes on to
// TranslateMessage and DispatchMessageW. A message posted to a thread has a null hwnd.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSEXW {
  // Must hold sizeof(WNDCLASSEXW) before the record is passed on. WNDCLASSW has neither this field
  // nor hIconSm, so the two records cannot be cast into each other.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Extra bytes kept for each window and reached with window-long indexes from 0 up. A pointer
  // stored there takes 8 bytes, so one pointer needs cbWndExtra 8.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // Either a real brush or a system colour index plus one cast to HBRUSH: COLOR_WINDOW is 5, so it
  // is passed as 6. The added one keeps COLOR_SCROLLBAR, which is 0, apart from a null brush.
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

// What WM_NCCREATE and WM_CREATE receive through lParam. lpCreateParams is the last argument of
// CreateWindowExW, the usual way to hand an object to its window. The size and position fields
// stand in the reverse order of that call's parameters: cy, cx, y, x.
typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

// BeginPaint fills this and EndPaint needs the same record back, so keep it unchanged between the
// two.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
  // The meaning depends on the direction. On entry the three rectangles are the new window, the
  // old window and the old client area; on return the first is the new client area.
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagTRACKMOUSEEVENT {
  // Set to sizeof(TRACKMOUSEEVENT) before the call.
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

// The header of every WM_NOTIFY message.
typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  // Notification structures such as PSHNOTIFY start with an NMHDR, so a handler reads this code
  // first and only then casts lParam to the fuller type. Codes may count down from zero: PSN_FIRST
  // is 0U - 200U, or 0xFFFFFF38, so compare them as unsigned.
  UINT code;
} NMHDR, *LPNMHDR;

// The step through DWORD stops sign extension. MAKELONG(0, 0x8000) is a negative LONG, and
// widening it directly would give 0xFFFFFFFF80000000 instead of 0x80000000.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
// The stand-in's own sources read the coordinates of a message as windowsx.h has them.
#if defined(winplat_EXPORTS)
#include <windowsx.h>
#endif
// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Ends a message loop: GetMessageW returns 0 when it takes this message, and wParam carries the
// exit code given to PostQuitMessage.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// Sent before WM_CREATE, as WM_NCDESTROY is sent after WM_DESTROY. Per-window data attached in the
// first is therefore best released in the last, since messages still arrive in between.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
// WM_KEYFIRST and WM_KEYLAST bound a range for the filter arguments of GetMessageW and
// PeekMessageW. The range 0x0100 to 0x0109 takes in the character messages as well as the key
// presses.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
// One notch of the wheel. The distance is the signed high word of wParam: a notch backwards is
// -120, which HIWORD returns as 65416 until it is cast to SHORT. Finer wheels send smaller steps,
// so add them up before dividing.
#define WHEEL_DELTA 120
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_APP 0x8000
// Numbers from here up to WM_APP belong to the window class that defines them, so the same number
// means different things to different classes. The property sheet's PSM_SETCURSEL, for example, is
// 0x0400 + 101 = 0x0465.
#define WM_USER 0x0400

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// Where long has 64 bits this literal is a positive number, while the LONG from GetWindowLongW
// with the same bit set is negative. Convert styles to DWORD before comparing them.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// This is WS_BORDER and WS_DLGFRAME together: 0x00800000 | 0x00400000. A nonzero AND with a style
// proves only one of them; test for a caption with (style & WS_CAPTION) == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// The same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same bit as WS_TABSTOP. On a child control
// the bits steer keyboard navigation; on a window with a caption they give it buttons.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_CHILDWINDOW WS_CHILD
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// The bits add up to 0x00CF0000. Since WS_OVERLAPPED is 0, no mask test can detect it.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOACTIVATE 0x08000000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// The most negative int, -2147483648, which no sensible coordinate or size uses.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// Window longs and class longs.
#define GWLP_WNDPROC (-4)
// Negative indexes name the system's own fields of a window; those from 0 up are byte offsets into
// the cbWndExtra bytes.
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
// Class indexes reuse the numbers of window indexes: -12 is GCLP_HCURSOR here but GWLP_ID above,
// and -20 is GCL_CBCLSEXTRA but GWL_EXSTYLE. All are plain ints, so the compiler does not notice
// an index passed to the wrong family of calls.
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_WNDPROC (-24)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCL_STYLE (-26)
#define GCLP_HICONSM (-34)
// These two name 8-byte handles, while GetClassLongW returns a 4-byte DWORD. Read them with
// GetClassLongPtrW.
#define GCL_HCURSOR GCLP_HCURSOR
#define GCL_HBRBACKGROUND GCLP_HBRBACKGROUND
#define GCW_ATOM (-32)

// GetWindow.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
// The GA_ values are for GetAncestor and the GW_ values for GetWindow. Both start from small
// integers, so a mix-up compiles: GA_ROOT and GW_HWNDNEXT are both 2.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ShowWindow.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos.
#define HWND_TOP (reinterpret_cast<HWND>(0))
// These are markers rather than windows and mean something only to the calls that accept them: the
// first four place a window in SetWindowPos, HWND_MESSAGE is a parent for CreateWindowExW, and
// HWND_BROADCAST is a message target.
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
#define HWND_MESSAGE (reinterpret_cast<HWND>(-3))
#define HWND_BROADCAST (reinterpret_cast<HWND>(0xffff))
// The SWP_NO flags switch parts of SetWindowPos off, so flags of 0 move, resize, reorder and
// activate. To refresh only the frame after a style change, combine NOSIZE, NOMOVE, NOZORDER,
// NOACTIVATE and FRAMECHANGED: 0x0037.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

// WM_SIZE.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_ACTIVATE and WM_MOUSEACTIVATE.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_NCHITTEST.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTBORDER 18
#define HTCLOSE 20

// WM_SYSCOMMAND.
#define SC_SIZE 0xF000
// The system uses the low four bits of wParam in WM_SYSCOMMAND itself, so mask before comparing:
// 0xF012 & 0xFFF0 is SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// WM_SETICON.
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2

// Mouse key states in wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// PeekMessageW, GetQueueStatus, MsgWaitForMultipleObjects.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
// Leaves out QS_SENDMESSAGE and comes to 0x04BF, where QS_ALLINPUT includes it and comes to
// 0x04FF. A wait that must also wake for messages sent by other threads needs QS_ALLINPUT.
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT \
  (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
// Without this flag a wait ignores input that an earlier peek has already seen and left in the
// queue, and can sleep although messages are there.
#define MWMO_INPUTAVAILABLE 0x0004

// SendMessageTimeoutW.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008
#define SMTO_ERRORONEXIT 0x0020

// InSendMessageEx.
#define ISMEX_NOSEND 0x00000000
#define ISMEX_SEND 0x00000001
// Comes in addition to ISMEX_SEND. The sender is still blocked only when (flags & (ISMEX_REPLIED |
// ISMEX_SEND)) == ISMEX_SEND.
#define ISMEX_REPLIED 0x00000008

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// TrackMouseEvent.
#define TME_HOVER 0x00000001
// A request is used up when its WM_MOUSELEAVE arrives, so call TrackMouseEvent again once the
// mouse is back over the window.
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key. Keys pressed while it is held arrive as WM_SYSKEYDOWN, not WM_KEYDOWN.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
// Height of the arrow button on a vertical scroll bar; the width of that bar is SM_CXVSCROLL.
// SM_CXHSCROLL and SM_CYHSCROLL are paired the same way for the horizontal bar.
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME

// System colours.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// SystemParametersInfoW.
#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029

// Cursors (LoadCursorW with a null instance).
#define IDC_ARROW MAKEINTRESOURCEW(32512)
// The ids 32512 to 32516 also name system icons in winplat/resources.h: IDC_ARROW and
// IDI_APPLICATION are both 32512. Only the choice of LoadCursorW or LoadIconW tells them apart.
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// Menus.
#define MF_STRING 0x00000000L
// The flags with value 0 are defaults and cannot be tested with AND. An item is enabled when
// neither MF_GRAYED nor MF_DISABLED is set, and a number is a command id when MF_BYPOSITION is
// absent.
#define MF_BYCOMMAND 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_SEPARATOR 0x00000800L
#define MF_BYPOSITION 0x00000400L
#define MF_DEFAULT 0x00001000L
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
// Makes TrackPopupMenu return the chosen command id through its BOOL result, 0 for no choice.
// Store it as an int and do not compare it with TRUE.
#define TPM_RETURNCMD 0x0100L

// WM_PARENTNOTIFY and the 'pointer' messages' default results.
#define DLGC_WANTARROWS 0x0001
// The DLGC_ bits are a control's answer to WM_GETDLGCODE, combined with OR, and tell the dialog's
// keyboard handling which keys to leave to the control. DLGC_WANTALLKEYS and DLGC_WANTMESSAGE are
// one bit under two names.
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Classes and windows.
WINPLAT_API ATOM RegisterClassExW(const WNDCLASSEXW* wc);
WINPLAT_API ATOM RegisterClassW(const WNDCLASSW* wc);
WINPLAT_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
WINPLAT_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW wc);
WINPLAT_API int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount);
WINPLAT_API ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
WINPLAT_API ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);
WINPLAT_API DWORD GetClassLongW(HWND hwnd, int index);
WINPLAT_API DWORD SetClassLongW(HWND hwnd, int index, LONG value);

// The menu argument has two meanings: a menu for a top-level window, but the control's id, cast to
// HMENU, when style has WS_CHILD. Messages such as WM_CREATE reach the window procedure before
// this call returns, so the procedure cannot count on a handle the caller stores from the result.
WINPLAT_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                 DWORD style, int x, int y, int width, int height,
                                 HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// A macro with exStyle fixed at 0, so it has no address and cannot be qualified with ::.
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, a) \
  CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a)
WINPLAT_API BOOL DestroyWindow(HWND hwnd);
WINPLAT_API BOOL IsWindow(HWND hwnd);
WINPLAT_API BOOL IsChild(HWND parent, HWND hwnd);
// Gives the owner for a popup window that has one. GetAncestor with GA_PARENT returns the true
// parent only.
WINPLAT_API HWND GetParent(HWND hwnd);
WINPLAT_API HWND SetParent(HWND hwnd, HWND parent);
WINPLAT_API HWND GetAncestor(HWND hwnd, UINT flags);
WINPLAT_API HWND GetWindow(HWND hwnd, UINT command);
WINPLAT_API HWND GetTopWindow(HWND hwnd);
WINPLAT_API HWND GetDesktopWindow();
WINPLAT_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
WINPLAT_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
WINPLAT_API BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param);
WINPLAT_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
WINPLAT_API HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className,
                               LPCWSTR windowName);
WINPLAT_API DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

WINPLAT_API LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
// Returns the previous value, which may itself be 0. To tell that from a failure, clear the last
// error before the call and read it afterwards.
WINPLAT_API LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
// Holds 32 bits, enough for styles and ids. Pointers such as GWLP_WNDPROC and GWLP_USERDATA lose
// their upper half here, so use the LongPtr calls for those.
WINPLAT_API LONG GetWindowLongW(HWND hwnd, int index);
WINPLAT_API LONG SetWindowLongW(HWND hwnd, int index, LONG value);
// For replacing a window's procedure: keep the value SetWindowLongPtrW returned for GWLP_WNDPROC
// and pass it here as proc, so that the messages the new procedure does not handle still reach the
// old one.
WINPLAT_API LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                                    LPARAM lParam);
WINPLAT_API LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

WINPLAT_API BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
// maxCount includes the NUL, but GetWindowTextLengthW does not count it: a length of 5 needs a
// buffer of 6.
WINPLAT_API int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
WINPLAT_API int GetWindowTextLengthW(HWND hwnd);

// State.
WINPLAT_API BOOL ShowWindow(HWND hwnd, int command);
WINPLAT_API BOOL IsWindowVisible(HWND hwnd);
// Returns whether the window was disabled before, not whether the call succeeded.
WINPLAT_API BOOL EnableWindow(HWND hwnd, BOOL enable);
WINPLAT_API BOOL IsWindowEnabled(HWND hwnd);
WINPLAT_API BOOL IsIconic(HWND hwnd);
WINPLAT_API BOOL IsZoomed(HWND hwnd);
WINPLAT_API HWND SetFocus(HWND hwnd);
WINPLAT_API HWND GetFocus();
WINPLAT_API HWND SetActiveWindow(HWND hwnd);
WINPLAT_API HWND GetActiveWindow();
WINPLAT_API BOOL SetForegroundWindow(HWND hwnd);
WINPLAT_API HWND GetForegroundWindow();
WINPLAT_API BOOL BringWindowToTop(HWND hwnd);
WINPLAT_API HWND SetCapture(HWND hwnd);
WINPLAT_API BOOL ReleaseCapture();
WINPLAT_API HWND GetCapture();
// The top bit means the key is down, so the SHORT is then negative; the low bit is the toggle
// state of keys like VK_CAPITAL. This state follows the messages the thread has taken from its
// queue, while GetAsyncKeyState gives the state at the moment of the call.
WINPLAT_API SHORT GetKeyState(int virtualKey);
WINPLAT_API SHORT GetAsyncKeyState(int virtualKey);
WINPLAT_API BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
WINPLAT_API BOOL GetCursorPos(LPPOINT point);
WINPLAT_API BOOL SetCursorPos(int x, int y);
WINPLAT_API UINT GetDoubleClickTime();

// Geometry.
WINPLAT_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
WINPLAT_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
WINPLAT_API BOOL ClientToScreen(HWND hwnd, LPPOINT point);
WINPLAT_API BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// A RECT can be converted as two points by passing its address with count 2. A null window stands
// for the screen.
WINPLAT_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
WINPLAT_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                              UINT flags);
WINPLAT_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
WINPLAT_API HWND WindowFromPoint(POINT point);
WINPLAT_API HWND ChildWindowFromPoint(HWND parent, POINT point);
WINPLAT_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// The right and bottom edges lie outside: in {0, 0, 10, 10} the point (9, 9) is inside and (10,
// 10) is not.
WINPLAT_API BOOL PtInRect(const RECT* rect, POINT point);
WINPLAT_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
WINPLAT_API BOOL SetRectEmpty(LPRECT rect);
WINPLAT_API BOOL CopyRect(LPRECT to, const RECT* from);
WINPLAT_API BOOL IsRectEmpty(const RECT* rect);
WINPLAT_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
WINPLAT_API BOOL InflateRect(LPRECT rect, int dx, int dy);
WINPLAT_API BOOL IntersectRect(LPRECT to, const RECT* a, const RECT* b);
WINPLAT_API BOOL UnionRect(LPRECT to, const RECT* a, const RECT* b);
WINPLAT_API BOOL EqualRect(const RECT* a, const RECT* b);

// Messages and queues.
WINPLAT_API LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WINPLAT_API LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam,
                                        LPARAM lParam, UINT flags, UINT timeout,
                                        PDWORD_PTR result);
WINPLAT_API BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Returns without waiting for the message to be handled, so whatever a pointer in wParam or lParam
// refers to must still exist when the message is dispatched. A local variable suits SendMessageW,
// not this call.
WINPLAT_API BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The message carries no window, so DispatchMessageW has no procedure to give it to. The loop must
// handle it before dispatching.
WINPLAT_API BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam,
                                    LPARAM lParam);
WINPLAT_API void PostQuitMessage(int exitCode);
// Despite the BOOL there are three outcomes: positive for a message, 0 for WM_QUIT and -1 for an
// error. A loop that tests only for nonzero would go on after an error with an unfilled record.
WINPLAT_API BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
WINPLAT_API BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax,
                              UINT remove);
// Posts WM_CHAR messages for key presses and leaves msg as it is. Call it before DispatchMessageW,
// or edit controls get no characters.
WINPLAT_API BOOL TranslateMessage(const MSG* msg);
WINPLAT_API LRESULT DispatchMessageW(const MSG* msg);
WINPLAT_API BOOL WaitMessage();
WINPLAT_API DWORD GetQueueStatus(UINT flags);
WINPLAT_API BOOL InSendMessage();
WINPLAT_API DWORD InSendMessageEx(LPVOID reserved);
WINPLAT_API BOOL ReplyMessage(LRESULT result);
WINPLAT_API DWORD GetMessageTime();
WINPLAT_API DWORD GetMessagePos();
// The result WAIT_OBJECT_0 + count means that input has arrived, not a handle: with two handles, 2
// stands for messages. The queue then has to be emptied before the next wait.
WINPLAT_API DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                            DWORD milliseconds, DWORD wakeMask);
WINPLAT_API DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles,
                                              DWORD milliseconds, DWORD wakeMask,
                                              DWORD flags);
WINPLAT_API UINT RegisterWindowMessageW(LPCWSTR name);

// Timers.
WINPLAT_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Does not remove a WM_TIMER already in the queue, so a handler may see one more after this call.
WINPLAT_API BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Painting.
WINPLAT_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
// Must follow each BeginPaint. That pair also clears the update region; a WM_PAINT handler that
// draws through GetDC alone leaves the region set and is called again and again.
WINPLAT_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
WINPLAT_API HDC GetDC(HWND hwnd);
WINPLAT_API HDC GetWindowDC(HWND hwnd);
// Pairs with GetDC and GetWindowDC. A DC from BeginPaint goes back through EndPaint instead.
WINPLAT_API int ReleaseDC(HWND hwnd, HDC hdc);
WINPLAT_API HWND WindowFromDC(HDC hdc);
WINPLAT_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
WINPLAT_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
WINPLAT_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
WINPLAT_API BOOL UpdateWindow(HWND hwnd);
WINPLAT_API BOOL RedrawWindow(HWND hwnd, const RECT* rect, void* region, UINT flags);

// The system: metrics, colours, the work area.
WINPLAT_API int GetSystemMetrics(int index);
WINPLAT_API DWORD GetSysColor(int index);
// The brush belongs to the system, so the caller does not delete it.
WINPLAT_API HBRUSH GetSysColorBrush(int index);
WINPLAT_API BOOL SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni);
WINPLAT_API BOOL MessageBeep(UINT type);

// Cursors.
WINPLAT_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
WINPLAT_API HCURSOR SetCursor(HCURSOR cursor);
WINPLAT_API HCURSOR GetCursor();
// Changes a counter and returns its new value. The cursor shows while the counter is at least 0,
// so two hides need two shows.
WINPLAT_API int ShowCursor(BOOL show);

// Menus.
WINPLAT_API HMENU CreatePopupMenu();
WINPLAT_API HMENU CreateMenu();
WINPLAT_API BOOL DestroyMenu(HMENU menu);
// With MF_POPUP the id is the submenu's handle, which is why it is a UINT_PTR. The submenu then
// belongs to this menu and is destroyed with it.
WINPLAT_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
WINPLAT_API BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id,
                             LPCWSTR text);
WINPLAT_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Detaches a submenu but leaves it alive for the caller to reuse or destroy, where DeleteMenu
// destroys it with the item.
WINPLAT_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
WINPLAT_API int GetMenuItemCount(HMENU menu);
WINPLAT_API UINT GetMenuItemID(HMENU menu, int position);
WINPLAT_API int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags);
WINPLAT_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
WINPLAT_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
WINPLAT_API BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
WINPLAT_API BOOL IsMenu(HMENU menu);
WINPLAT_API HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// x and y are screen coordinates, so convert a client position with ClientToScreen first.
WINPLAT_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd,
                                const RECT* rect);
WINPLAT_API BOOL EndMenu();

// The calls' UNICODE names, as Windows' headers define them.
#define AppendMenu AppendMenuW
// These are plain macros that rewrite the name wherever it appears, including class members: a
// method declared as GetMessage is really named GetMessageW in code that includes this header.
#define CallWindowProc CallWindowProcW
#define CreateWindow CreateWindowW
#define CreateWindowEx CreateWindowExW
#define DefWindowProc DefWindowProcW
#define DispatchMessage DispatchMessageW
#define FindWindow FindWindowW
#define FindWindowEx FindWindowExW
#define GetClassInfoEx GetClassInfoExW
#define GetClassLong GetClassLongW
#define GetClassLongPtr GetClassLongPtrW
#define GetClassName GetClassNameW
#define GetMenuString GetMenuStringW
#define GetMessage GetMessageW
#define GetWindowLong GetWindowLongW
#define GetWindowLongPtr GetWindowLongPtrW
#define GetWindowText GetWindowTextW
#define GetWindowTextLength GetWindowTextLengthW
#define InsertMenu InsertMenuW
#define LoadCursor LoadCursorW
#define PeekMessage PeekMessageW
#define PostMessage PostMessageW
#define PostThreadMessage PostThreadMessageW
#define RegisterClass RegisterClassW
#define RegisterClassEx RegisterClassExW
#define RegisterWindowMessage RegisterWindowMessageW
#define SendMessage SendMessageW
#define SendMessageTimeout SendMessageTimeoutW
#define SendNotifyMessage SendNotifyMessageW
#define SetClassLong SetClassLongW
#define SetClassLongPtr SetClassLongPtrW
#define SetWindowLong SetWindowLongW
#define SetWindowLongPtr SetWindowLongPtrW
#define SetWindowText SetWindowTextW
#define SystemParametersInfo SystemParametersInfoW
#define UnregisterClass UnregisterClassW
