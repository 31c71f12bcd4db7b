// The fake UI plug-in: enough of IPrintOemUI2 to see what the core's UI side does.
#include "fake_ui.h"

#include <compstui.h>
#include <objbase.h>
#include <prcomoem.h>
#include <winspool.h>

#include <cstring>

namespace {

// Serves an IPrintOemUI2 object through a COM class factory and records the calls it gets in one
// shared log. DllGetClassObject makes a factory, the factory makes the plug-in, and the plug-in
// picks up core interfaces as they are published to it. At a sheet's INIT the plug-in builds a
// context on the session's heap and adds one page that carries it; on Apply the page procedure
// edits the DEVMODEs through that context, and DESTROY frees it. The helper must be published
// before INIT, because the context copies its pointer then.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  // The function's own address picks the module it was linked into, from which Sheets takes the
  // dialog templates. The refcount flag leaves the module's count alone, so callers have nothing
  // to free.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// The private part of the DEVMODE, 16 bytes in all. DevMode reports this size and MERGE copies the
// block with memcpy, so new fields must stay plain data.
struct FakePrivate {
  DWORD magic;
  DWORD value;
  DWORD spare[2];
};

// The context of an open sheet, on the session's heap.
struct FakeContext {
  HANDLE comPropSheet;
  PFNCOMPROPSHEET comPropSheetFn;
  // Both DEVMODE pointers come from the core's OEMUIPSPARAM and are written in place; the context
  // does not own them.
  DEVMODEW* publicDm;
  FakePrivate* privateDm;
  // Borrowed from the plug-in's helper_ without a reference; null on the device sheet or when no
  // helper was published.
  IPrintCoreHelper* helper;
};

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // For a property page, lParam is the PROPSHEETPAGEW, whose own lParam is the FakeContext set
    // by Sheets. It is parked in DWLP_USER for the later PSN_APPLY.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != PSN_APPLY) return FALSE;
  auto* context = reinterpret_cast<FakeContext*>(GetWindowLongPtrW(page, DWLP_USER));
  // The values differ from the defaults, so an applied DEVMODE can be told from an untouched one:
  // copies go from 1 to 3, the private value from 1 to 7.
  if (context->publicDm != nullptr) context->publicDm->dmCopies = 3;
  if (context->privateDm != nullptr) context->privateDm->value = 7;
  if (context->helper != nullptr) {
    const PRINT_FEATURE_OPTION pairs[] = {
        {"Duplex", "VERTICAL"}, {"Orientation", "LANDSCAPE_CC90"}, {"ColorMode", ""}};
    DWORD written = 0;
    DWORD result = 0;
    // Each Apply overwrites the previous result; it stays E_PENDING while no Apply has reached a
    // helper.
    FakeUi().pushResult =
        context->helper->SetOptions(nullptr, 0, FALSE, pairs, 3, &written, &result);
  }
  // With the switch set, the edits above are still made but no result is reported to the sheet.
  if (!FakeUi().skipSetResult)
    context->comPropSheetFn(context->comPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
  // The TRUE below just says the message was handled; the answer to the notification travels in
  // DWLP_MSGRESULT.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

class FakePlugin final : public IPrintOemUI2 {
 public:
  // Counted up here and down at the last Release, so zero means no plug-in object is left.
  FakePlugin() { ++FakeUi().liveObjects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IPrintOemUI2) {
      *object = static_cast<IPrintOemUI2*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = --references_;
    if (count == 0) {
      FakeUiLog& log = FakeUi();
      // Tries a small allocation on the heap recorded at INIT and logs whether it succeeded. If no
      // sheet was opened, the heap is null and the flag keeps its value.
      if (log.heap != nullptr) {
        void* block = HeapAlloc(log.heap, 0, 8);
        log.heapAliveAtLastRelease = block != nullptr;
        HeapFree(log.heap, 0, block);
      }
      if (helper_ != nullptr) helper_->Release();
      --log.liveObjects;
      delete this;
    }
    return count;
  }

  HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override {
    // Logged before the checks, so failed calls are recorded too.
    FakeUi().getInfoModes.push_back(mode);
    // A missing or short buffer fails with the needed size unwritten; an unknown mode fails after
    // it was set to 4.
    if (needed == nullptr || buffer == nullptr || size < 4) return E_FAIL;
    *needed = 4;
    DWORD value = 0;
    switch (mode) {
      case OEMGI_GETSIGNATURE:
        value = 0x46414B45;
        break;
      case OEMGI_GETVERSION:
        value = 1;
        break;
      case OEMGI_GETREQUESTEDHELPERINTERFACES:
        // Asks the core for the helper that PublishDriverInterface then stores.
        value = OEMPUBLISH_IPRINTCOREHELPER;
        break;
      default:
        return E_FAIL;
    }
    std::memcpy(buffer, &value, 4);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) override {
    FakeUi().devModeModes.push_back(mode);
    auto* out = static_cast<FakePrivate*>(param->pOEMDMOut);
    switch (mode) {
      case OEMDM_SIZE:
        param->cbBufSize = sizeof(FakePrivate);
        return S_OK;
      case OEMDM_DEFAULT:
        if (out != nullptr) *out = {0x46414B45, 1, {}};
        // DEFAULT fills the DEVMODE in pPublicDMIn in place. dmFields is replaced, not added to,
        // so just these four settings are marked as present.
        if (DEVMODEW* dm = param->pPublicDMIn) {
          dm->dmFields = DM_ORIENTATION | DM_COPIES | DM_DUPLEX | DM_COLOR;
          dm->dmOrientation = DMORIENT_PORTRAIT;
          dm->dmCopies = 1;
          dm->dmDuplex = DMDUP_SIMPLEX;
          dm->dmColor = DMCOLOR_COLOR;
        }
        return S_OK;
      case OEMDM_MERGE:
        if (out != nullptr && param->pOEMDMIn != nullptr)
          std::memcpy(out, param->pOEMDMIn, sizeof(FakePrivate));
        // Copies the four settings whatever the input's dmFields says, and leaves the output's
        // dmFields as it was.
        if (param->pPublicDMIn != nullptr && param->pPublicDMOut != nullptr) {
          const DEVMODEW& in = *param->pPublicDMIn;
          DEVMODEW& to = *param->pPublicDMOut;
          to.dmOrientation = in.dmOrientation;
          to.dmCopies = in.dmCopies;
          to.dmDuplex = in.dmDuplex;
          to.dmColor = in.dmColor;
        }
        return S_OK;
      default:
        return E_FAIL;
    }
  }

  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* unknown) override {
    void* object = nullptr;
    // The reference from QueryInterface moves into helper_ and is given back in the last Release.
    // Once a helper is held, later objects are not asked for one.
    if (helper_ == nullptr && SUCCEEDED(unknown->QueryInterface(IID_IPrintCoreHelper, &object))) {
      helper_ = static_cast<IPrintCoreHelper*>(object);
      FakeUi().published.push_back("core helper");
    }
    // A separate test, not an else, so an object offering both interfaces is logged twice, helper
    // first.
    if (SUCCEEDED(unknown->QueryInterface(IID_IPrintOemDriverUI, &object))) {
      // Kept without a reference of its own, as the core's helpers allow.
      static_cast<IUnknown*>(object)->Release();
      FakeUi().published.push_back("driver ui");
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD, POEMCUIPPARAM) override { return S_OK; }

  HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) override {
    return Sheets(info, lParam, false);
  }
  HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) override {
    return Sheets(info, lParam, true);
  }

  HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW,
                                            PVOID) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ, HANDLE, PWSTR, WORD capability, PVOID,
                                               PDEVMODEW, PVOID, DWORD old,
                                               DWORD* result) override {
    *result = capability == DC_COPIES ? 250 : old;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD, PBYTE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR printer, INT event, DWORD, LPARAM) override {
    FakeUi().printerEvents.emplace_back(printer, event);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DriverEvent(DWORD event, DWORD, LPBYTE, LPARAM) override {
    FakeUi().driverEvents.push_back(event);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG, VOID*,
                                              ULONG*, FLONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE, HANDLE, PWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE, PDEVMODEW, DWORD, LPBYTE) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID,
                                          INT*) override {
    return S_FALSE;
  }

 private:
  // Private, so that outside code has to end the object through Release.
  ~FakePlugin() = default;

  HRESULT Sheets(PPROPSHEETUI_INFO info, LPARAM lParam, bool device) {
    FakeUiLog& log = FakeUi();
    log.reasons.emplace_back(device, info->Reason);
    switch (info->Reason) {
      case PROPSHEETUI_REASON_INIT: {
        auto* param = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
        log.heap = param->hOEMHeap;
        log.sheetFlags = param->dwFlags;
        if (HMODULE strings = GetModuleHandleW(u"COMPSTUI.DLL")) {
          WCHAR text[64] = {};
          // LoadStringW returns the characters copied, or 0 when the string is absent, which
          // leaves the name empty.
          const int n = LoadStringW(strings, 64738, text, 64);
          log.orientationName.assign(text, static_cast<size_t>(n > 0 ? n : 0));
        }
        if (helper_ != nullptr) {
          PCSTR* features = nullptr;
          DWORD count = 0;
          if (SUCCEEDED(helper_->EnumFeatures(&features, &count)))
            log.features.assign(features, features + count);
        }
        // The page uses this context after INIT has returned, so unlike the page structure below
        // it cannot be a local.
        context_ = static_cast<FakeContext*>(
            HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, sizeof(FakeContext)));
        *context_ = {info->hComPropSheet, info->pfnComPropSheet, param->pPublicDM,
                     static_cast<FakePrivate*>(param->pOEMDM), device ? nullptr : helper_};
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = ThisModule();
        page.pszTemplate = MAKEINTRESOURCEW(device ? IDD_FAKE_DEVICE : IDD_FAKE_DOCUMENT);
        page.pszTitle = device ? u"Fake device" : u"Fake settings";
        page.pfnDlgProc = PageProc;
        page.lParam = reinterpret_cast<LPARAM>(context_);
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                              reinterpret_cast<LPARAM>(&page), 0);
        info->Result = 1;
        return S_OK;
      }
      case PROPSHEETUI_REASON_SET_RESULT:
        // Passes on the value reported through CPSFUNC_SET_RESULT as the sheet's own result.
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO*>(lParam)->Result);
        return S_OK;
      case PROPSHEETUI_REASON_DESTROY:
        if (context_ != nullptr) HeapFree(log.heap, 0, context_);
        // Cleared so that a second DESTROY does not free the block again.
        context_ = nullptr;
        info->Result = 1;
        return S_OK;
      default:
        info->Result = 1;
        return S_OK;
    }
  }

  ULONG references_ = 1;
  IPrintCoreHelper* helper_ = nullptr;
  FakeContext* context_ = nullptr;
};

class FakeFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = --references_;
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // The new object holds one reference. A successful QueryInterface makes it 2 and Release
    // leaves 1, the caller's; an unsupported riid leaves 0 and deletes the plug-in.
    auto* plugin = new FakePlugin;
    const HRESULT result = plugin->QueryInterface(riid, object);
    plugin->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ULONG references_ = 1;
};

}  // namespace

// Built at the first call and kept across plug-in objects, so entries pile up until something
// clears them.
FakeUiLog& FakeUi() {
  static FakeUiLog log;
  return log;
}

HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  *object = nullptr;
  if (clsid != CLSID_OEMUI) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new FakeFactory;
  const HRESULT result = factory->QueryInterface(riid, object);
  factory->Release();
  return result;
}
