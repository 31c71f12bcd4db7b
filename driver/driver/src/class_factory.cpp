/*
 * Hands COM clients new RenderPlugin objects and keeps the factory alive by a reference count that
 * is changed with interlocked calls. A successful QueryInterface adds a reference the caller must
 * release, and the last Release deletes the factory.
 */
#include "class_factory.h"

#include "plugin_module.h"
#include "render_plugin.h"

#include <new>

HRESULT RenderPluginFactory::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG RenderPluginFactory::AddRef() {
  return InterlockedIncrement(&references_);
}

ULONG RenderPluginFactory::Release() {
  const LONG count = InterlockedDecrement(&references_);
  if (count == 0) delete this;
  return count;
}

HRESULT RenderPluginFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  auto* plugin = new (std::nothrow) RenderPlugin;
  if (plugin == nullptr) return E_OUTOFMEMORY;
  // The caller's reference comes from this query. The Release after it gives up the creation
  // reference, so a refused interface leaves no plug-in behind.
  const HRESULT result = plugin->QueryInterface(riid, object);
  plugin->Release();
  return result;
}

HRESULT RenderPluginFactory::LockServer(BOOL lock) {
  if (lock)
    AddServerLock();
  else
    RemoveServerLock();
  return S_OK;
}
