// The entry points of TLV820UI.dll.
#include <windows.h>
#include <objbase.h>

#include "ui_plugin_dll.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // The result becomes DllMain's own: FALSE here makes the loading of the DLL fail.
      return AttachPluginModule(instance);
    case DLL_PROCESS_DETACH:
      return DetachPluginModule();
    default:
      return TRUE;
  }
}

HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return GetUiClassObject(clsid, riid, object);
}

HRESULT STDMETHODCALLTYPE DllCanUnloadNow() {
  // S_FALSE tells COM to keep the DLL loaded.
  return CanUnloadModule() ? S_OK : S_FALSE;
}
