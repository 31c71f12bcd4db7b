// The class factory of the user-interface plug-in.
#pragma once

#include <unknwn.h>

class UiPluginFactory final : public IClassFactory {
 public:
  UiPluginFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  ~UiPluginFactory() = default;

  LONG references_ = 1;
};

// DllGetClassObject's work: a factory of CLSID_OEMUI, queried for riid.
HRESULT GetUiClassObject(REFCLSID clsid, REFIID riid, void** object);
