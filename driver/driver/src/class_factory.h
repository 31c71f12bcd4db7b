// The class factory of the rendering plug-in.
#pragma once

#include <unknwn.h>

class RenderPluginFactory final : public IClassFactory {
 public:
  RenderPluginFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  ~RenderPluginFactory() = default;

  LONG references_ = 1;
};
