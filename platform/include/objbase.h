// COM for in-process servers: the interfaces and the entry points a server library exports.
#pragma once

#include <unknwn.h>
#include <objidl.h>

// Exported by an in-process server; a client resolves them with GetProcAddress.
typedef HRESULT(STDMETHODCALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID clsid, REFIID riid, void** object);
typedef HRESULT(STDMETHODCALLTYPE* LPFNCANUNLOADNOW)();

// Declared here so that the entry points a server defines are exported under these names.
extern "C" WINPLAT_API HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid,
                                                                   void** object);
extern "C" WINPLAT_API HRESULT STDMETHODCALLTYPE DllCanUnloadNow();
