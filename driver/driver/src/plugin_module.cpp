/*
 * Holds the plug-in's module handle and the two counts, live objects and server locks, that must
 * both be zero before the DLL may unload. The handle is null until SetPluginModule has run.
 */
#include "plugin_module.h"

#include "class_factory.h"

#include <new>

namespace {

HINSTANCE module = nullptr;
LONG liveObjects = 0;
LONG serverLocks = 0;

}  // namespace

void SetPluginModule(HINSTANCE instance) {
  module = instance;
}
HINSTANCE PluginModule() {
  return module;
}

void AddLiveObject() {
  InterlockedIncrement(&liveObjects);
}
void RemoveLiveObject() {
  InterlockedDecrement(&liveObjects);
}
void AddServerLock() {
  InterlockedIncrement(&serverLocks);
}
void RemoveServerLock() {
  InterlockedDecrement(&serverLocks);
}

bool CanUnload() {
  // Exchanging 0 for 0 changes nothing: it is an atomic read of each count.
  return InterlockedCompareExchange(&liveObjects, 0, 0) == 0 &&
         InterlockedCompareExchange(&serverLocks, 0, 0) == 0;
}

HRESULT GetRenderClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return RenderPluginFactory::GetClassObject(clsid, CLSID_RenderPlugin, riid, object);
}
