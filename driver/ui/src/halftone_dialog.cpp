// The halftone dialog. Its content comes later.
#include "graphics_dialogs.h"

INT_PTR CALLBACK HalftoneDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
