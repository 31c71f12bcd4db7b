// Restore All and Clear Clean Info: one printer control command between mode packets 1 and 2,
// the wait for the printer's restart and a fresh read of the parameters.
#pragma once

#include <windows.h>

#include "utility_dialog_state.h"

// 1D 02 45 in Service mode, 1D 02 40 in User mode. Returns 0.
DWORD RestoreAllThread(UtilityDialogState& state);
// 1D 02 52. Returns 0.
DWORD ClearCleanInfoThread(UtilityDialogState& state);
