// The core's helpers to a UI plug-in: IPrintOemDriverUI and IPrintCoreHelper over the core's
// feature list. Both are the core's own objects: their reference counts are kept for the
// plug-in, and the session frees them at its end whatever the counts say.
#pragma once

#include <prcomoem.h>

namespace printer_core {

class DriverUiHelper final : public IPrintOemDriverUI {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID pci, PCSTR feature, PVOID output, DWORD size,
                                                PDWORD needed, PDWORD optionsReturned) override;
  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE printer, PCSTR feature,
                                                      PCSTR option) override;
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID pci, PVOID optItem, DWORD previousSelection,
                                               DWORD mode) override;

 private:
  LONG references_ = 1;
};

// The options are read from and written to the public DEVMODE the core edits at the time
// (the open sheet's, else the session's).
class FeatureHelper final : public IPrintCoreHelper {
 public:
  explicit FeatureHelper(DEVMODEW* devMode) : devMode_(devMode) {}
  void SetDevMode(DEVMODEW* devMode) { devMode_ = devMode; }
  DEVMODEW* DevMode() const { return devMode_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* devMode, DWORD size, PCSTR feature,
                                      PCSTR* option) override;
  HRESULT STDMETHODCALLTYPE SetOptions(const DEVMODEW* devMode, DWORD size, BOOL resolve,
                                       const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                       DWORD* written, DWORD* result) override;
  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(const DEVMODEW*, DWORD, PCSTR, PCSTR**,
                                                   DWORD*) override;
  HRESULT STDMETHODCALLTYPE WhyConstrained(const DEVMODEW*, DWORD, PCSTR, PCSTR,
                                           const PRINT_FEATURE_OPTION**, DWORD*) override;
  HRESULT STDMETHODCALLTYPE EnumFeatures(PCSTR** features, DWORD* count) override;
  HRESULT STDMETHODCALLTYPE EnumOptions(PCSTR feature, PCSTR** options, DWORD* count) override;
  HRESULT STDMETHODCALLTYPE GetFontSubstitution(PCWSTR, PCWSTR*) override;
  HRESULT STDMETHODCALLTYPE SetFontSubstitution(PCWSTR, PCWSTR) override;
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID, IUnknown*, DWORD, REFIID,
                                                        LPVOID*) override;

 private:
  DEVMODEW* devMode_;
  const char* resDll_ = nullptr;  // the options the DEVMODE does not hold
  const char* paperSize_ = nullptr;
  LONG references_ = 1;
};

}  // namespace printer_core

namespace printer_core {

// The helpers of one UI session.
class CoreHelpers {
 public:
  DriverUiHelper driverUi;
  FeatureHelper features{nullptr};
};

}  // namespace printer_core
