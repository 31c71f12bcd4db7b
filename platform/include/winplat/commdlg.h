// The common file dialogs: GetOpenFileNameW and GetSaveFileNameW, real modal dialogs of the
// window system with a path edit, the filter list and Open/Save and Cancel buttons.
//
// The user types a path of the machine (C:\..., Z:\..., or a name relative to the dialog's
// folder) and presses Open or Save. The dialog's folder is the folder of the initial lpstrFile,
// else lpstrInitialDir, else the current folder. Flags read: OFN_PATHMUSTEXIST (the folder
// must exist), OFN_FILEMUSTEXIST (the file must exist; implies the former), OFN_OVERWRITEPROMPT
// (GetSaveFileNameW only: a Yes/No box before an existing file is chosen); OFN_HIDEREADONLY,
// OFN_EXPLORER, OFN_NOLONGNAMES, OFN_NOCHANGEDIR and OFN_ENABLESIZING are accepted and change
// nothing; a hook or template is not used. Flags written: OFN_EXTENSIONDIFFERENT.
#pragma once

#include <winplat/types.h>
#include <winplat/user.h>

#include <cstddef>

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;       // pairs of "text\0pattern\0", ended by an empty text
  LPWSTR lpstrCustomFilter;  // not used
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;     // 1-based, in and out; 0 takes the first
  LPWSTR lpstrFile;       // the initial name in, the chosen path out
  DWORD nMaxFile;         // characters
  LPWSTR lpstrFileTitle;  // the chosen name without its folder, when given
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;  // null: "Open" or "Save As"
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;  // appended, after a dot, to a name typed without an extension
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

// The structure as it was before pvReserved, dwReserved and FlagsEx.
#define OPENFILENAME_SIZE_VERSION_400W offsetof(OPENFILENAMEW, pvReserved)
static_assert(sizeof(void*) != 8 || sizeof(OPENFILENAMEW) == 152);
static_assert(sizeof(void*) != 8 || OPENFILENAME_SIZE_VERSION_400W == 136);

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// CommDlgExtendedError codes.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

// TRUE when the user chose a file: lpstrFile holds its full Windows path. FALSE on Cancel
// (CommDlgExtendedError 0) or on an error: CDERR_STRUCTSIZE for an lStructSize other than
// sizeof(OPENFILENAMEW) or OPENFILENAME_SIZE_VERSION_400W, CDERR_INITIALIZATION without a file
// buffer, FNERR_BUFFERTOOSMALL when the path does not fit in nMaxFile characters (its first
// two bytes then hold the characters needed, the NUL included).
WINPLAT_API BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
WINPLAT_API BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
// The error of the calling thread's last file dialog; 0 after success or Cancel.
WINPLAT_API DWORD CommDlgExtendedError();

#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW
#define OPENFILENAME OPENFILENAMEW
#define LPOPENFILENAME LPOPENFILENAMEW
