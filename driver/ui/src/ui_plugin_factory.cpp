/*
 * Hands a COM host the plug-in's class factory and, through it, the plug-in objects.
 * GetUiClassObject accepts one class id and returns a factory; CreateInstance on that factory
 * makes a UiPlugin after the page controls are registered. Both create the object, query it for
 * the caller's interface and then release their own reference.
 */
#include "ui_plugin_factory.h"

#include <commctrl.h>
#include <prcomoem.h>

#include <new>

#include "ui_module.h"
#include "ui_plugin.h"

namespace {

// The common control classes the pages use, registered through the pages' activation context.
void InitPageControls() {
  HANDLE context = PageActivationContext();
  ULONG_PTR cookie = 0;
  // Registration goes ahead even without a usable context; `active` records whether there is an
  // activation to undo afterwards.
  const bool active =
      context && context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie);
  INITCOMMONCONTROLSEX init = {};
  init.dwSize = sizeof(init);
  init.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&init);
  if (active) DeactivateActCtx(0, cookie);
}

}  // namespace

HRESULT UiPluginFactory::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG UiPluginFactory::AddRef() {
  return InterlockedIncrement(&references_);
}

ULONG UiPluginFactory::Release() {
  const LONG count = InterlockedDecrement(&references_);
  // The result is returned from the local count, since references_ no longer exists after the
  // delete.
  if (count == 0) delete this;
  return count;
}

HRESULT UiPluginFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (riid != IID_IUnknown && riid != IID_IPrintOemUI2) return E_NOINTERFACE;
  auto* plugin = new (std::nothrow) UiPlugin;
  if (plugin == nullptr) return E_OUTOFMEMORY;
  InitPageControls();
  const HRESULT result = plugin->QueryInterface(riid, object);
  plugin->Release();
  return result;
}

HRESULT UiPluginFactory::LockServer(BOOL lock) {
  if (lock)
    AddServerLock();
  else
    RemoveServerLock();
  return S_OK;
}

HRESULT GetUiClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_OEMUI) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) UiPluginFactory;
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = factory->QueryInterface(riid, object);
  // references_ starts at 1 and a successful query makes it 2, so this leaves the caller's one.
  // After a failed query it reaches 0 and the factory deletes itself.
  factory->Release();
  return result;
}
