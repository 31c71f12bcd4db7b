// What TLV820UI.dll's entry points call: the module's state at process attach and detach, the
// class object, whether the module can be unloaded.
#pragma once

#include <windows.h>
#include <objbase.h>

// Process attach and detach of DllMain: the two libraries from the driver folder, and the
// page activation context released. Both return TRUE.
BOOL AttachPluginModule(HMODULE module);
BOOL DetachPluginModule();

// DllGetClassObject's work: a factory of CLSID_OEMUI, queried for riid.
HRESULT GetUiClassObject(REFCLSID clsid, REFIID riid, void** object);

// DllCanUnloadNow's answer: no live plug-in object and no server lock.
bool CanUnloadModule();
