// The rendering plug-in's module: its class, its handle and the counts that decide whether it
// may be unloaded.
#pragma once

#include <windows.h>
#include <objbase.h>

// {6D6ABF26-9F38-11D1-882A-00C04FB961EC}
inline constexpr CLSID CLSID_RenderPlugin = {
    0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

// Kept by DllMain; the plug-in's own folder is found through it.
void SetPluginModule(HINSTANCE module);
HINSTANCE PluginModule();

// Live RenderPlugin objects and server locks, changed with interlocked operations.
void AddLiveObject();
void RemoveLiveObject();
void AddServerLock();
void RemoveServerLock();
bool CanUnload();

// DllGetClassObject's work: the class factory of CLSID_RenderPlugin, queried for riid.
HRESULT GetRenderClassObject(REFCLSID clsid, REFIID riid, void** object);
