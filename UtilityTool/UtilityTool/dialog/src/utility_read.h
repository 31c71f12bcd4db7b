// Reading the printer's parameter groups into the dialog's model.
#pragma once

#include <windows.h>

#include "utility_dialog_state.h"

// Reads the groups of the listed rows (all groups on the first read and after a failed one)
// under the transaction lock, tells the user of a busy or lost printer and has the dialog
// thread refill the list. Started with StartWorker, or run on the calling thread by a writer;
// returns 0.
DWORD ReadParametersThread(UtilityDialogState& state);
