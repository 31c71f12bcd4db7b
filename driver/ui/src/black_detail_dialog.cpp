// The black detail dialog. Its content comes later.
#include "graphics_dialogs.h"

INT_PTR CALLBACK BlackDetailDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
