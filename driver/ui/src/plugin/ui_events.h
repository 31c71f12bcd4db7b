// The plug-in's answers to device-capability queries and driver events.
#pragma once

#include <windows.h>

// Writes the answer for `capability` to *result (when result is not null).
HRESULT GetDeviceCapability(WORD capability, PVOID output, DWORD dwOld, DWORD* result);
// The driver installed on or removed from the machine; always S_OK.
HRESULT HandleDriverEvent(DWORD event, DWORD level, LPBYTE driverInfo, LPARAM lParam);
