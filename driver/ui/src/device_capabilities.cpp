/*
 * Answers each capability query with S_OK and a zero result.
 */
#include "ui_events.h"

HRESULT GetDeviceCapability(WORD /*capability*/, PVOID /*output*/, DWORD /*dwOld*/,
                            DWORD* result) {
  if (result) *result = 0;
  return S_OK;
}
