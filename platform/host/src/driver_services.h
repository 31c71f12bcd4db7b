// The core's services to a rendering plug-in (IPrintOemDriverUni): writes go to the job.
#pragma once

#include <prcomoem.h>

namespace printer_core {

// Lives on the heap and is freed by its last Release, so it must be made with new and never
// deleted directly.
class DriverServices final : public IPrintOemDriverUni {
 public:
  DriverServices() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID pdriverobj, PCSTR Feature, PVOID pOutput,
                                                DWORD cbSize, PDWORD pcbNeeded,
                                                PDWORD pdwOptionsReturned) override;
  HRESULT STDMETHODCALLTYPE DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize,
                                             DWORD* pdwResult) override;

 private:
  // Private, so that only Release can destroy the object; a local or static instance would not
  // compile.
  ~DriverServices() = default;
  // Starts at 1: the creator already holds a reference and owes one Release.
  LONG references_ = 1;
};

}  // namespace printer_core
