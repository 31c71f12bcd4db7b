// The class factory of a plug-in and DllGetClassObject's work: each CreateInstance makes a new
// `Plugin`. `Module` gives what differs between the plug-ins:
//   static bool Accepts(REFIID riid)  the interfaces a new object may be asked for first
//   static void Prepare()              runs before a new object is handed out
//   static void Lock(bool lock)        the module's server lock
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <new>

template <typename Plugin, typename Module>
class PluginFactory final : public IClassFactory {
 public:
  PluginFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&references_);
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (!Module::Accepts(riid)) return E_NOINTERFACE;
    auto* plugin = new (std::nothrow) Plugin;
    if (plugin == nullptr) return E_OUTOFMEMORY;
    Module::Prepare();
    const HRESULT result = plugin->QueryInterface(riid, object);
    plugin->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    Module::Lock(lock != FALSE);
    return S_OK;
  }

  // DllGetClassObject's work: a factory of `served`, queried for riid, when `clsid` is it.
  static HRESULT GetClassObject(REFCLSID clsid, REFCLSID served, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (clsid != served) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) PluginFactory;
    if (factory == nullptr) return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(riid, object);
    factory->Release();
    return result;
  }

 private:
  ~PluginFactory() = default;

  LONG references_ = 1;
};
