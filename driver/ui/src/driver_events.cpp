#include "ui_events.h"

HRESULT HandleDriverEvent(DWORD /*event*/, DWORD /*level*/, LPBYTE /*driverInfo*/,
                          LPARAM /*lParam*/) {
  return S_OK;
}
