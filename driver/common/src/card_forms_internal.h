// Details of the form and paper helpers that the DEVMODE call shares.
#pragma once

#include <windows.h>

// Neither null nor INVALID_HANDLE_VALUE.
bool IsUsablePrinter(HANDLE printer);

// PutFormName, then with a usable printer handle the paper index of the stored name and that
// form's size in 0.1 mm (0 x 0 when there is no such form); without one only a size of 0 x 0.
void PutPublicForm(HANDLE printer, DEVMODEW& dm, const WCHAR* name);
