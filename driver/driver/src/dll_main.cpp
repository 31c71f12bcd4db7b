// The entry points of TLV820.dll.
#include <windows.h>
#include <objbase.h>

#include "plugin_module.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  // The instance handle is the same for every thread, so storing it again on thread attach changes
  // nothing.
  if (reason == DLL_PROCESS_ATTACH || reason == DLL_THREAD_ATTACH) SetPluginModule(instance);
  return TRUE;
}

HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return GetRenderClassObject(clsid, riid, object);
}

HRESULT STDMETHODCALLTYPE DllCanUnloadNow() {
  // S_FALSE tells COM to keep the DLL loaded.
  return CanUnload() ? S_OK : S_FALSE;
}
