/*
 * Holds the module-wide state that the pages and the class factory share. AttachPluginModule finds
 * the module's folder and loads the companion libraries from it, and DetachPluginModule gives them
 * back. The activation context is made later, on first request, from the resource library, so
 * attach has to come first. Two counters, of objects and of server locks, decide whether the
 * module may be unloaded.
 */
#include "ui_module.h"


#include "system_helpers.h"
#include "unique_handle.h"
#include <strsafe.h>

HMODULE PluginModule = nullptr;
HMODULE ResourceLibrary = nullptr;
HMODULE ColorLibrary = nullptr;
PFN_ColorAdjustmentN ColorAdjustmentNFn = nullptr;
PFN_IsCorrectICCProfile IsCorrectICCProfileFn = nullptr;
PFN_GrayAdjustmentN GrayAdjustmentNFn = nullptr;
HMODULE FormatLibrary = nullptr;
PFN_UnsharpMaskImg UnsharpMaskImgFn = nullptr;

namespace {

// Wider than the path buffer below: a long folder can be read here and still be refused by
// LoadFromFolder once the file name is added.
constexpr DWORD kModulePathChars = 520;
constexpr size_t kLibraryPathChars = 260;

LONG liveObjects = 0;
LONG serverLocks = 0;
// INVALID_HANDLE_VALUE until the first page asks for it.
HANDLE pageActivationContext = INVALID_HANDLE_VALUE;

// Loads folder + name; a path that would not fit is not tried, as a cut one could name another
// file.
HMODULE LoadFromFolder(const WCHAR* folder, const WCHAR* name) {
  WCHAR path[kLibraryPathChars];
  if (FAILED(StringCchPrintfW(path, kLibraryPathChars, TEXT("%s%s"), folder, name))) return nullptr;
  return LoadLibraryW(path);
}

}  // namespace

// Returns TRUE on each path, so a missing library does not stop the module; its handle and
// function pointers just stay null.
BOOL AttachPluginModule(HMODULE module) {
  PluginModule = module;
  WCHAR folder[kModulePathChars] = {};
  const DWORD length = GetModuleFileNameW(module, folder, kModulePathChars);
  // A cut path comes back with the full buffer size, so a length of 520 means the folder is
  // unknown and nothing is loaded.
  if (length == 0 || length >= kModulePathChars) return TRUE;
  CutPathToFolder(folder);

  ResourceLibrary = LoadFromFolder(folder, TEXT("TLV820RC.dll"));
  ColorLibrary = LoadFromFolder(folder, TEXT("TLV820CL.dll"));
  if (ColorLibrary) {
    ColorAdjustmentNFn =
        reinterpret_cast<PFN_ColorAdjustmentN>(GetProcAddress(ColorLibrary, "ColorAdjustmentN"));
    IsCorrectICCProfileFn = reinterpret_cast<PFN_IsCorrectICCProfile>(
        GetProcAddress(ColorLibrary, "IsCorrectICCProfile"));
    GrayAdjustmentNFn =
        reinterpret_cast<PFN_GrayAdjustmentN>(GetProcAddress(ColorLibrary, "GrayAdjustmentN"));
  }
  return TRUE;
}

BOOL DetachPluginModule() {
  // Null means that creation was tried and failed, so neither value is a handle to release.
  if (pageActivationContext != INVALID_HANDLE_VALUE && pageActivationContext != nullptr)
    ReleaseActCtx(pageActivationContext);
  pageActivationContext = INVALID_HANDLE_VALUE;
  if (ColorLibrary) {
    // The function pointers lead into the library and are cleared before it is unloaded.
    ColorAdjustmentNFn = nullptr;
    IsCorrectICCProfileFn = nullptr;
    GrayAdjustmentNFn = nullptr;
    UniqueModule::CloseHeld(ColorLibrary);
  }
  UniqueModule::CloseHeld(ResourceLibrary);
  return TRUE;
}

// The result of the first call is final, so calling this before ResourceLibrary is loaded would
// fix it at null until detach.
HANDLE PageActivationContext() {
  // Tried once per process: a failure is kept too, as null.
  if (pageActivationContext == INVALID_HANDLE_VALUE) {
    HANDLE context = CreatePageActivationContext();
    pageActivationContext = context == INVALID_HANDLE_VALUE ? nullptr : context;
  }
  return pageActivationContext;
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

bool CanUnloadModule() {
  // Exchanging 0 for 0 changes nothing and serves as an atomic read.
  return InterlockedCompareExchange(&liveObjects, 0, 0) <= 0 &&
         InterlockedCompareExchange(&serverLocks, 0, 0) <= 0;
}

bool DriverFolder(WCHAR (&folder)[MAX_PATH]) {
  if (!ResourceLibrary) return false;
  DWORD n = GetModuleFileNameW(ResourceLibrary, folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  CutPathToFolder(folder);
  return folder[0] != 0;
}
