// Cancel after Apply through the printer core's UI side: what the last apply left stays, later
// changes go. The plug-in here edits the DEVMODE as its page's check box changes, as real
// pages do, and applies on PSN_APPLY.
#include "fake_ui_ids.h"
#include "printer_core/printer_ui.h"

#include <compstui.h>
#include <objbase.h>
#include <prcomoem.h>
#include <winspool.h>

#include <future>
#include <gtest/gtest.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/windows.h>

#include <cstring>

namespace {

using namespace printer_core;
using winplat::testing::SheetButton;

// Drives real property sheets from a test thread and checks which copy count survives Apply, OK
// and Cancel. A plug-in made by a static class factory in this same module adds one page whose
// check box writes straight into the working DEVMODE. The fixture installs that plug-in as the
// printer's UI driver, and Run opens a sheet on a second thread, clicks and presses buttons on it,
// then collects the caller's answer, the output buffer and the printer's stored default. The table
// in the test gives the button sequences and the values expected from each.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// The private DEVMODE part. It mirrors dmCopies, so a public and a private half that were saved or
// dropped separately show up as different numbers.
struct LivePrivate {
  DWORD copies;
};

// What the page needs to edit and report. The DEVMODE pointers belong to the core's session, and
// the structure itself lives inside the plug-in object.
struct LivePage {
  HANDLE comPropSheet;
  PFNCOMPROPSHEET comPropSheetFn;
  DEVMODEW* publicDm;
  LivePrivate* privateDm;
};

// Three copies while the box is checked, one otherwise, written at each click.
INT_PTR CALLBACK LivePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it, so the branches that use it rely on the page being
  // initialised.
  auto* context = reinterpret_cast<LivePage*>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDC_FAKE_CHECK || HIWORD(wParam) != BN_CLICKED) return FALSE;
      // The working DEVMODE changes at the click, before any Apply. On Cancel the page undoes
      // nothing, so dropping the change is left to the core.
      context->publicDm->dmCopies =
          static_cast<short>(IsDlgButtonChecked(page, IDC_FAKE_CHECK) == BST_CHECKED ? 3 : 1);
      context->privateDm->copies = static_cast<DWORD>(context->publicDm->dmCopies);
      // Marks the page as changed, which enables the sheet's Apply button.
      PropSheet_Changed(GetParent(page), page);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code != PSN_APPLY) return FALSE;
      // There is nothing left to write here, since the clicks have already edited both DEVMODE
      // parts; the page just reports acceptance.
      context->comPropSheetFn(context->comPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
      SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    default:
      return FALSE;
  }
}

class LivePlugin final : public IPrintOemUI2 {
 public:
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
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override {
    // The signature is the one mode answered, so the plug-in never requests a helper interface.
    if (mode != OEMGI_GETSIGNATURE || buffer == nullptr || size < 4 || needed == nullptr)
      return E_FAIL;
    const DWORD signature = 0x4C495645;
    std::memcpy(buffer, &signature, 4);
    *needed = 4;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) override {
    auto* out = static_cast<LivePrivate*>(param->pOEMDMOut);
    switch (mode) {
      case OEMDM_SIZE:
        param->cbBufSize = sizeof(LivePrivate);
        return S_OK;
      case OEMDM_DEFAULT:
        if (out != nullptr) out->copies = 1;
        // As the DEFAULT target, pPublicDMIn is written in place. One copy matches the value the
        // page writes for an unchecked box.
        if (DEVMODEW* dm = param->pPublicDMIn) {
          dm->dmFields = DM_COPIES;
          dm->dmCopies = 1;
        }
        return S_OK;
      case OEMDM_MERGE:
        // The private block and dmCopies are carried over independently; each half is skipped if
        // either of its pointers is null.
        if (out != nullptr && param->pOEMDMIn != nullptr)
          std::memcpy(out, param->pOEMDMIn, sizeof(LivePrivate));
        if (param->pPublicDMIn != nullptr && param->pPublicDMOut != nullptr)
          param->pPublicDMOut->dmCopies = param->pPublicDMIn->dmCopies;
        return S_OK;
      default:
        return E_FAIL;
    }
  }
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD, POEMCUIPPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM) override {
    return Sheets(info, u"Live settings");
  }
  HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM) override {
    return Sheets(info, u"Live device");
  }
  HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW,
                                            PVOID) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ, HANDLE, PWSTR, WORD, PVOID, PDEVMODEW,
                                               PVOID, DWORD, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD, PBYTE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR, INT, DWORD, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DriverEvent(DWORD, DWORD, LPBYTE, LPARAM) override { return E_NOTIMPL; }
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
  ~LivePlugin() = default;

  HRESULT Sheets(PPROPSHEETUI_INFO info, const WCHAR* title) {
    // Reasons other than INIT need no work, because the page's context is a member and there is no
    // block to free at DESTROY.
    if (info->Reason != PROPSHEETUI_REASON_INIT) {
      info->Result = 1;
      return S_OK;
    }
    auto* param = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
    // Overwritten at each INIT, so one plug-in object can serve one open sheet at a time.
    page_ = {info->hComPropSheet, info->pfnComPropSheet, param->pPublicDM,
             static_cast<LivePrivate*>(param->pOEMDM)};
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE;
    page.hInstance = ThisModule();
    page.pszTemplate = MAKEINTRESOURCEW(IDD_FAKE_DOCUMENT);
    page.pszTitle = title;
    page.pfnDlgProc = LivePageProc;
    // Points into this object, so the plug-in has to outlive the page.
    page.lParam = reinterpret_cast<LPARAM>(&page_);
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                          reinterpret_cast<LPARAM>(&page), 0);
    info->Result = 1;
    return S_OK;
  }

  // Starts at one for the creator, which CreateInstance gives back after QueryInterface has added
  // the caller's.
  ULONG references_ = 1;
  LivePage page_ = {};
};

class LiveFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts: the factory is a static in LiveClassObject and is never deleted, so there is
  // nothing to track. This is also why QueryInterface skips AddRef.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* plugin = new LivePlugin;
    const HRESULT result = plugin->QueryInterface(riid, object);
    // Leaves the caller's reference alone on success, or deletes the plug-in if the riid was not
    // supported.
    plugin->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Stands in for a DLL's class object export; the class id is ignored because one class is served.
HRESULT STDMETHODCALLTYPE LiveClassObject(REFCLSID, REFIID riid, LPVOID* object) {
  static LiveFactory factory;
  return factory.QueryInterface(riid, object);
}

// What a sheet's run leaves: the caller's answer, its output's copies (0 untouched) and the
// stored default's public and private copies (0 none stored).
struct Outcome {
  // Differs from IDOK, IDCANCEL and the -1 that Run uses for failure, so an answer that was never
  // set stands out.
  LONG answer = -2;
  short outputCopies = 0;
  short storedCopies = 0;
  DWORD storedPrivateCopies = 0;
};

class CancelAfterApply : public ::testing::Test {
 protected:
  void SetUp() override {
    winplat::testing::AddPrinter({});
    // Builds the driver from a function in this test binary, so no plug-in DLL has to be loaded.
    driver_ = UiDriver::FromClassObject(LiveClassObject, ThisModule());
    // The lambda holds its own shared reference and returns the same driver for any name it is
    // given.
    InstallPrinterUi([driver = driver_](const std::u16string&) { return driver; });
  }
  void TearDown() override { RemovePrinterUi(); }

  // Shows the sheet (the document sheet, or the device one), runs the steps on it, and
  // reads what was left.
  Outcome Run(bool device, const std::vector<SheetButton>& buttonsAfterClicks, int clicks) {
    Outcome outcome;
    // Changing a printer's stored default needs administer rights, which this access mask
    // includes.
    PRINTER_DEFAULTSW defaults = {.DesiredAccess = PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &printer, &defaults));
    // Zero-filled, so a dmCopies of 0 afterwards means the call wrote no output. The extra bytes
    // make room for the private part behind the public one.
    std::vector<BYTE> out(sizeof(DEVMODEW) + sizeof(LivePrivate), 0);
    // The sheet is modal and blocks its caller until it closes, so it runs on another thread while
    // this one presses the buttons. The lambda captures by reference; out and printer must stay
    // alive until answer.get() returns.
    auto answer = std::async(std::launch::async, [&]() -> LONG {
      // The device call has no output buffer and returns a plain success flag, here mapped to IDOK
      // or -1.
      if (device) return PrinterProperties(nullptr, printer) ? IDOK : -1;
      return DocumentPropertiesW(nullptr, printer, nullptr,
                                 reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                 DM_IN_PROMPT | DM_OUT_BUFFER);
    });
    HWND sheet = winplat::testing::WaitForSheet(device ? DeviceSheetCaption(u"V820")
                                                       : DocumentSheetCaption(u"V820"));
    EXPECT_TRUE(sheet);
    if (sheet) {
      HWND box = winplat::testing::FindControl(sheet, IDC_FAKE_CHECK);
      EXPECT_TRUE(box);
      // A click before each button but the last, and `clicks` of them in all.
      for (size_t i = 0; i < buttonsAfterClicks.size(); ++i) {
        // Button i gets a click first while i is below clicks. Apply, Cancel with 2 clicks thus
        // runs as click, Apply, click, Cancel.
        if (static_cast<int>(i) < clicks) {
          winplat::testing::Click(box);
          // Lets the page handle the click first, so that the button acts on the updated DEVMODE.
          winplat::testing::WaitIdle(sheet);
        }
        EXPECT_TRUE(winplat::testing::PressSheetButton(sheet, buttonsAfterClicks[i]));
        // No wait after the last button, as it closes the sheet; answer.get() waits for the end
        // instead.
        if (i + 1 < buttonsAfterClicks.size()) winplat::testing::WaitIdle(sheet);
      }
    }
    outcome.answer = answer.get();
    outcome.outputCopies = reinterpret_cast<const DEVMODEW*>(out.data())->dmCopies;
    DWORD needed = 0;
    // The first call has no buffer and just fetches the size. Level 8 is the printer's stored
    // default DEVMODE.
    GetPrinterW(printer, 8, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed && GetPrinterW(printer, 8, info.data(), needed, &needed)) {
      const DEVMODEW* stored = reinterpret_cast<PRINTER_INFO_8W*>(info.data())->pDevMode;
      // Without a stored DEVMODE, or with a private part too small to read, the stored counts stay
      // 0.
      if (stored != nullptr && stored->dmDriverExtra >= sizeof(LivePrivate)) {
        outcome.storedCopies = stored->dmCopies;
        // The private part begins dmSize bytes into the DEVMODE, right after the public one.
        std::memcpy(&outcome.storedPrivateCopies,
                    reinterpret_cast<const BYTE*>(stored) + stored->dmSize, sizeof(DWORD));
      }
    }
    ClosePrinter(printer);
    return outcome;
  }

  winplat::testing::ScopedMachine machine_;
  std::shared_ptr<UiDriver> driver_;
};

TEST_F(CancelAfterApply, WhatTheLastApplyLeftStaysAndLaterChangesGo) {
  // Each click turns the copies between 3 and 1; a click comes before each of the first
  // `clicks` buttons.
  struct Case {
    const char* name;
    bool device;
    std::vector<SheetButton> buttons;
    int clicks;
    Outcome expected;
  };
  // In the third case the clicks give 3, 1 and 3 copies with an Apply after the first two, so
  // Cancel drops the last 3 and 1 remains. Cancel after an Apply still answers IDOK. The device
  // sheet answers IDOK even when nothing was applied, and its output count stays 0 because no
  // buffer is passed.
  const Case cases[] = {
      {"apply, click, cancel", false, {SheetButton::Apply, SheetButton::Cancel}, 2,
       {IDOK, 3, 3, 3}},
      {"apply, click, ok", false, {SheetButton::Apply, SheetButton::Ok}, 2, {IDOK, 1, 1, 1}},
      {"apply, click, apply, click, cancel", false,
       {SheetButton::Apply, SheetButton::Apply, SheetButton::Cancel}, 3, {IDOK, 1, 1, 1}},
      {"click, cancel", false, {SheetButton::Cancel}, 1, {IDCANCEL, 0, 0, 0}},
      {"device sheet: apply, click, cancel", true, {SheetButton::Apply, SheetButton::Cancel}, 2,
       {IDOK, 0, 3, 3}},
      {"device sheet: click, cancel", true, {SheetButton::Cancel}, 1, {IDOK, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh printer for each case. Otherwise a default stored by an earlier case would still be
    // there when "click, cancel" expects 0 for none.
    winplat::testing::RemovePrinter(u"V820");
    winplat::testing::AddPrinter({});
    const Outcome outcome = Run(c.device, c.buttons, c.clicks);
    EXPECT_EQ(outcome.answer, c.expected.answer);
    EXPECT_EQ(outcome.outputCopies, c.expected.outputCopies);
    EXPECT_EQ(outcome.storedCopies, c.expected.storedCopies);
    EXPECT_EQ(outcome.storedPrivateCopies, c.expected.storedPrivateCopies);
  }
}

}  // namespace
