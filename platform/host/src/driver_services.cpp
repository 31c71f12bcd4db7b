/*
 * Gives a plug-in a reference-counted COM object whose spool writes go straight to the printer
 * handle in the PDEVOBJ it passes. The object deletes itself when the last reference is released.
 */
#include "driver_services.h"

#include <winspool.h>

namespace printer_core {

HRESULT DriverServices::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintOemDriverUni) {
    *object = static_cast<IPrintOemDriverUni*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DriverServices::AddRef() {
  return InterlockedIncrement(&references_);
}

ULONG DriverServices::Release() {
  // The count is kept in a local because references_ is gone after the delete.
  const LONG count = InterlockedDecrement(&references_);
  if (count == 0) delete this;
  return count;
}

// The core's printer description has no features to report.
HRESULT DriverServices::DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD pcbNeeded, PDWORD) {
  if (pcbNeeded != nullptr) *pcbNeeded = 0;
  return E_NOTIMPL;
}

// A null pdevobj fails without writing. On failure the caller is told 0 bytes, even if
// WritePrinter had reported some.
HRESULT DriverServices::DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize,
                                         DWORD* pdwResult) {
  DWORD written = 0;
  const BOOL ok = pdevobj != nullptr && WritePrinter(pdevobj->hPrinter, pBuffer, cbSize, &written);
  if (pdwResult != nullptr) *pdwResult = ok ? written : 0;
  return ok ? S_OK : E_FAIL;
}

}  // namespace printer_core
