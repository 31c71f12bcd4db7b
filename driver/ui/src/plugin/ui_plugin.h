// The user-interface plug-in object: the core driver's interface to the plug-in.
#pragma once

#include <windows.h>
#include <prcomoem.h>

#include "feature_list.h"
#include "sheet_context.h"

// A reference-counted COM object that carries state from one core call to the next: the published
// interfaces, the feature list and the context of the open sheet. The data members are public
// because the sheet functions receive a UiPlugin pointer and read and write UiParams, Context and
// ContextHeap directly. There is room for one context only, so a sheet initialised while another
// is open takes over the same one.
class UiPlugin final : public IPrintOemUI2 {
 public:
  // The new object already holds one reference, which belongs to its creator.
  UiPlugin();

  // Answers IUnknown and IPrintOemUI2 with the same pointer and adds a reference; another
  // interface gives null and E_NOINTERFACE.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  // The call that drops the last reference deletes the object, so the pointer must not be used
  // afterwards.
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize,
                                    PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) override;
  // Has to run before a sheet is opened if that sheet is to have a core helper.
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* pIUnknown) override;
  HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) override;
  // Called several times for one sheet, with a different Reason each time; the context made at
  // INIT lasts until DESTROY.
  HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo,
                                                   LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo,
                                                 LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ poemuiobj, PDEVQUERYPRINT_INFO pDQPInfo,
                                            PDEVMODEW pPublicDM, PVOID pOEMDM) override;
  HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ poemuiobj, HANDLE hPrinter,
                                               PWSTR pDeviceName, WORD wCapability, PVOID pOutput,
                                               PDEVMODEW pPublicDM, PVOID pOEMDM, DWORD dwOld,
                                               DWORD* dwResult) override;
  HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD dwLevel, PBYTE pDriverUpgradeInfo) override;
  HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags,
                                         LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                                        LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE hPrinter, POEMUIOBJ poemuiobj,
                                              PDEVMODEW pPublicDM, PVOID pOEMDM, ULONG ulQueryMode,
                                              VOID* pvProfileData, ULONG* pcbProfileData,
                                              FLONG* pflProfileData) override;
  HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND hWnd, UINT usMsg, WPARAM wParam,
                                                 LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE hPrinter, HANDLE hHeap,
                                                PWSTR pwstrCartridges) override;
  HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE hPrinter, PDEVMODEW pDevmode, DWORD dwLevel,
                                               LPBYTE lpAttributeInfo) override;
  HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD dwMode) override;
  HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn,
                                          PVOID pbIn, ULONG cbOut, PVOID pbOut,
                                          INT* piResult) override;

  // Kept by PublishDriverInterface; null until then.
  IPrintCoreHelper* CoreHelper = nullptr;
  // Read at the first sheet made with a core helper, kept for the object's life.
  ::FeatureList FeatureList;
  // The core's page parameters of the first sheet.
  OEMUIPSPARAM* UiParams = nullptr;
  // The open sheet's context and the heap it was made on; null when no sheet is open.
  SheetContext* Context = nullptr;
  // Set and cleared together with Context, so that the block returns to the heap it came from.
  HANDLE ContextHeap = nullptr;
  // Kept by PublishDriverInterface, never released.
  IPrintOemDriverUI* DriverUi = nullptr;

 private:
  // Private, so that outside code can neither delete the object nor place it on the stack; Release
  // is the way to end it.
  virtual ~UiPlugin();

  // Changed only by interlocked operations, so AddRef and Release may come from different threads.
  LONG references_ = 1;
};
