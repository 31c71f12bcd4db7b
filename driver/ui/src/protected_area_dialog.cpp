// The protected area dialog. Its content comes later.
#include "graphics_dialogs.h"

INT_PTR CALLBACK ProtectedAreaDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
