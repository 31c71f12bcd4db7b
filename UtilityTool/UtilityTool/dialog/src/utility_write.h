// Writing the edited or imported values to the printer.
#pragma once

#include <windows.h>

#include "utility_dialog_state.h"

// The Factory-menu warning before a write, with its blank at the end.
inline constexpr WCHAR kFactoryMenuWarning[] =
    TEXT("Current EDS Type is \"Factory EDS\". If you write printer now, it will change the ")
    TEXT("parameters that used in printer setting restoring. Click \"OK\" to continue, and ")
    TEXT("\"Cancel\" to exit. ");

// Holds the dialog in its print-job state, takes the edited list values back (or, with "Write
// all config" after an import, the imported groups), writes them under the transaction lock,
// waits for the printer's restart when the write asks for one and reads the groups again.
// Started with StartWorker; returns 0.
DWORD WriteParametersThread(UtilityDialogState& state);
