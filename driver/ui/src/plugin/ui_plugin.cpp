/*
 * Implements the core driver's plug-in interface mostly by passing calls on: sheets go to
 * AddDocumentPages and AddDevicePage, DEVMODE work to HandleOemDevMode, and capabilities and
 * driver events to their own handlers. The core first asks GetInfo which helper it should publish,
 * then hands over its interfaces in PublishDriverInterface; sheets opened later use the helper
 * kept there, which may be null. Calls the plug-in does not support return E_NOTIMPL.
 */
#include "ui_plugin.h"

#include <winspool.h>
#include <winddiui.h>

#include <cstring>

#include "debug_log.h"
#include "devmode_call.h"
#include "private_devmode.h"
#include "sheets.h"
#include "ui_events.h"
#include "ui_module.h"

namespace {

constexpr DWORD kPluginVersion = 21150;

}  // namespace

// Counted from construction, so CanUnloadModule refuses while the object lives.
UiPlugin::UiPlugin() {
  AddLiveObject();
}

UiPlugin::~UiPlugin() {
  if (CoreHelper) {
    CoreHelper->Release();
    CoreHelper = nullptr;
  }
  FeatureList.Clear();
  // Comes last, because the module may be unloaded once the count reaches zero.
  RemoveLiveObject();
}

HRESULT UiPlugin::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintOemUI2) {
    *object = static_cast<IPrintOemUI2*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG UiPlugin::AddRef() {
  return InterlockedIncrement(&references_);
}

ULONG UiPlugin::Release() {
  // The count is held in a local, since no member may be read after the delete.
  const LONG count = InterlockedDecrement(&references_);
  if (count == 0) delete this;
  return count;
}

// Each answer is one DWORD. The needed size is written before the mode is checked, so a call with
// a null buffer fails with ERROR_INSUFFICIENT_BUFFER but still learns that 4 bytes are needed.
HRESULT UiPlugin::GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) {
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  *pcbNeeded = sizeof(DWORD);
  DWORD value = 0;
  switch (dwMode) {
    case OEMGI_GETSIGNATURE:
      value = kPrivateDevmodeSignature;
      break;
    case OEMGI_GETVERSION:
      value = kPluginVersion;
      break;
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
      // Asks the core to publish the helper interface that PublishDriverInterface queries for.
      value = OEMPUBLISH_IPRINTCOREHELPER;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return E_FAIL;
  }
  if (pBuffer == nullptr || cbSize < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  std::memcpy(pBuffer, &value, sizeof value);
  return S_OK;
}

HRESULT UiPlugin::DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) {
  return HandleOemDevMode(dwMode, pOemDMParam);
}

// May be called again: an interface already held is kept and not queried a second time. When
// DriverUi is queried, its outcome replaces that of the helper, so a missing helper alone still
// gives S_OK, and the sheets then run without a feature list.
HRESULT UiPlugin::PublishDriverInterface(IUnknown* pIUnknown) {
  if (pIUnknown == nullptr) return E_FAIL;
  HRESULT result = S_OK;
  if (CoreHelper == nullptr) {
    void* helper = nullptr;
    if (FAILED(pIUnknown->QueryInterface(IID_IPrintCoreHelper, &helper)) || helper == nullptr) {
      CoreHelper = nullptr;
      result = E_FAIL;
    } else {
      // QueryInterface added a reference, which the destructor releases.
      CoreHelper = static_cast<IPrintCoreHelper*>(helper);
    }
  }
  if (DriverUi != nullptr) return result;
  void* driverUi = nullptr;
  result = pIUnknown->QueryInterface(IID_IPrintOemDriverUI, &driverUi);
  if (FAILED(result) || driverUi == nullptr) {
    DriverUi = nullptr;
    return E_FAIL;
  }
  DriverUi = static_cast<IPrintOemDriverUI*>(driverUi);
  return result;
}

HRESULT UiPlugin::CommonUIProp(DWORD, POEMCUIPPARAM) {
  return S_OK;
}

HRESULT UiPlugin::DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return AddDocumentPages(this, pPSUIInfo, lParam, CoreHelper, &FeatureList);
}

HRESULT UiPlugin::DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return AddDevicePage(this, pPSUIInfo, lParam, CoreHelper, &FeatureList);
}

// E_NOTIMPL leaves the query to the core driver.
HRESULT UiPlugin::DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW, PVOID) {
  return E_NOTIMPL;
}

HRESULT UiPlugin::DeviceCapabilities(POEMUIOBJ, HANDLE, PWSTR, WORD wCapability, PVOID pOutput,
                                     PDEVMODEW, PVOID, DWORD dwOld, DWORD* dwResult) {
  return GetDeviceCapability(wCapability, pOutput, dwOld, dwResult);
}

HRESULT UiPlugin::UpgradePrinter(DWORD, PBYTE) {
  return E_NOTIMPL;
}

HRESULT UiPlugin::PrinterEvent(PWSTR, INT iDriverEvent, DWORD, LPARAM) {
  // The log file goes when a printer, or the cached entry of a connection, is deleted.
  if (iDriverEvent == PRINTER_EVENT_DELETE || iDriverEvent == PRINTER_EVENT_CACHE_DELETE)
    DeleteLogFile();
  return S_OK;
}

HRESULT UiPlugin::DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                              LPARAM lParam) {
  // The handler's result is not passed on.
  HandleDriverEvent(dwDriverEvent, dwLevel, pDriverInfo, lParam);
  return S_OK;
}

HRESULT UiPlugin::QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG, VOID*, ULONG*,
                                    FLONG*) {
  return E_NOTIMPL;
}

HRESULT UiPlugin::FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) {
  return E_NOTIMPL;
}

HRESULT UiPlugin::UpdateExternalFonts(HANDLE, HANDLE, PWSTR) {
  return E_NOTIMPL;
}

HRESULT UiPlugin::QueryJobAttributes(HANDLE, PDEVMODEW, DWORD, LPBYTE) {
  return E_NOTIMPL;
}

HRESULT UiPlugin::HideStandardUI(DWORD) {
  return S_OK;
}

// Handles no document event, and the result argument is left unwritten.
HRESULT UiPlugin::DocumentEvent(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID, INT*) {
  return S_FALSE;
}
