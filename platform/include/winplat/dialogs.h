// The dialog manager: dialog templates, modal and modeless dialogs, dialog items, keyboard
// navigation, and message boxes.
#pragma once

#include <winplat/types.h>
#include <winplat/user.h>

#ifndef ERROR_CONTROL_ID_NOT_FOUND
// The guard lets another header define the code first; a second definition spelled differently
// would be an error.
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif

// Unlike a window procedure, it returns nonzero for a message it handled and 0 to leave the
// message to the dialog manager. It does not call DefDlgProcW itself.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Command ids of the standard buttons.
#define IDOK 1
// Also the command a dialog gets for the Escape key, even when it has no Cancel button.
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// Dialog styles.
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Two bits, 0x40 | 0x08 = 0x48. Compare the masked style with the whole value, since DS_SETFONT
// alone already gives a nonzero AND.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Dialog window longs: the extra bytes of the dialog class.
#define DWLP_MSGRESULT 0
// The slots are 8 bytes apart because each holds a pointer-sized value on a 64-bit platform.
#define DWLP_DLGPROC 8
#define DWLP_USER 16
// The three slots end at 16 + 8 = 24, within these 30 bytes. A window class of one's own that uses
// DefDlgProcW must reserve at least this many extra bytes.
#define DLGWINDOWEXTRA 30

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
// These messages take WM_USER + 0 to + 2, so a dialog's private messages must start above them.
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// Stands in the high word of DM_GETDEFID's result to tell an id from no default button: id 1 gives
// 0x534B0001.
#define DC_HASDEFID 0x534B

#define MSGF_DIALOGBOX 0

// An atom in place of a string pointer; it must not be read as text.
#define WC_DIALOG MAKEINTRESOURCEW(0x8002)

#pragma pack(push, 2)
// Packing to 2 keeps the size at 4 + 4 + 5 * 2 = 18 bytes. Natural alignment would round it to 20,
// and the menu, class and title data that follow would be read 2 bytes late.
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  // The number of item records after the header; a wrong count makes the reader stop early or run
  // past the template.
  WORD cdit;
  // Position and size are in dialog units, not pixels; MapDialogRect converts them.
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, *LPDLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

// Also 18 bytes, but in a template it must start on a 4-byte boundary: when the data before it
// ends at offset 50, the item starts at 52.
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE, *LPDLGITEMTEMPLATE;
#pragma pack(pop)

// Dialogs.
WINPLAT_API HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent,
                                    DLGPROC proc, LPARAM param);
WINPLAT_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                            HWND parent, DLGPROC proc, LPARAM param);
#define CreateDialogW(i, t, p, f) CreateDialogParamW(i, t, p, f, 0)
WINPLAT_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent,
                                    DLGPROC proc, LPARAM param);
// Returns after EndDialog, with the result given there; -1 means that the dialog could not be
// created.
WINPLAT_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                            HWND parent, DLGPROC proc, LPARAM param);
#define DialogBoxW(i, t, p, f) DialogBoxParamW(i, t, p, f, 0)
// For modal dialogs; a modeless one is closed with DestroyWindow.
WINPLAT_API BOOL EndDialog(HWND dialog, INT_PTR result);
WINPLAT_API LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Call it in the message loop before TranslateMessage and DispatchMessage. TRUE means the message
// has been processed, and dispatching it again would handle it twice.
WINPLAT_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
// Horizontal units are quarters of the font's average width, vertical ones eighths of its height.
// With an 8 by 16 font, x = 10 gives 10 * 8 / 4 = 20 and y = 10 gives 10 * 16 / 8 = 20.
WINPLAT_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
WINPLAT_API LONG GetDialogBaseUnits();

// Dialog items.
WINPLAT_API HWND GetDlgItem(HWND dialog, int id);
WINPLAT_API int GetDlgCtrlID(HWND hwnd);
WINPLAT_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
WINPLAT_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
WINPLAT_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A result of 0 may be the number 0 or a failure; translated tells them apart.
WINPLAT_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
WINPLAT_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam,
                                        LPARAM lParam);
WINPLAT_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
WINPLAT_API UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks one button and clears the others whose ids lie from first to last, so a group needs
// consecutive ids.
WINPLAT_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
WINPLAT_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
WINPLAT_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Message boxes.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
// The type packs one choice per hex digit. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124,
// and the masks give back 0x4, 0x20 and 0x100.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// Equals MB_ICONHAND | MB_ICONQUESTION, so compare the masked value instead of testing single
// bits.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L

// Returns the id of the pressed button, such as IDYES, or 0 on failure; test for the id, not for
// nonzero.
WINPLAT_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
WINPLAT_API int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type,
                              WORD languageId);

// The calls' UNICODE names, as Windows' headers define them.
#define CreateDialog CreateDialogW
// These macros replace the name wherever it appears as a token, class members included.
#define CreateDialogIndirectParam CreateDialogIndirectParamW
#define CreateDialogParam CreateDialogParamW
#define DefDlgProc DefDlgProcW
#define DialogBox DialogBoxW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define DialogBoxParam DialogBoxParamW
#define GetDlgItemText GetDlgItemTextW
#define IsDialogMessage IsDialogMessageW
#define MessageBox MessageBoxW
#define MessageBoxEx MessageBoxExW
#define SendDlgItemMessage SendDlgItemMessageW
#define SetDlgItemText SetDlgItemTextW
