// The user-interface plug-in module's state, kept from process attach to process detach.
#pragma once

#include <windows.h>

#include "format_library.h"
#include "ui_plugin_dll.h"

// This library's own handle; its folder is the driver folder.
extern HMODULE PluginModule;
// TLV820RC.dll from the driver folder: every template, picture and string of the pages comes
// from it. Null when it could not be loaded.
extern HMODULE ResourceLibrary;
// The driver folder, the resource library's own, with its trailing backslash: the folder of the
// programs the pages start. False while the library is not loaded or its path does not fit.
bool DriverFolder(WCHAR (&folder)[MAX_PATH]);

// The colour-adjustment library TLV820CL.dll from the driver folder (outside the package); null
// when absent. A missing export leaves its pointer null; only ColorAdjustmentN is called.
typedef void (*PFN_ColorAdjustmentN)(BYTE* rgb, int count, signed char brightness,
                                     signed char contrast, signed char saturation);
typedef void (*PFN_GrayAdjustmentN)(BYTE* gray, int count, signed char brightness,
                                    signed char contrast);
typedef BOOL (*PFN_IsCorrectICCProfile)(LPCSTR path);
extern HMODULE ColorLibrary;
extern PFN_ColorAdjustmentN ColorAdjustmentNFn;
extern PFN_IsCorrectICCProfile IsCorrectICCProfileFn;
extern PFN_GrayAdjustmentN GrayAdjustmentNFn;

// The format library, loaded by the Graphics pages for sharpening their sample and freed when
// a sheet is applied or a Graphics page destroyed. Touched only on the sheet's thread.
extern HMODULE FormatLibrary;
extern PFN_UnsharpMaskImg UnsharpMaskImgFn;

// The activation context every page is registered with, made from the resource library's
// manifest on first use and kept to process detach: INVALID_HANDLE_VALUE (or null) when it
// could not be made.
HANDLE PageActivationContext();
// A new context from manifest 2 of ResourceLibrary, or INVALID_HANDLE_VALUE.
HANDLE CreatePageActivationContext();

// Live plug-in objects and server locks, changed with interlocked operations.
void AddLiveObject();
void RemoveLiveObject();
void AddServerLock();
void RemoveServerLock();
