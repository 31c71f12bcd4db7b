// The resolution dialog. Its content comes later.
#include "graphics_dialogs.h"

INT_PTR CALLBACK ResolutionDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
