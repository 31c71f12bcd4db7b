#include "ui_fixture.h"

#include <cstring>
#include <string>
#include <wide_string.h>

namespace ui_test {

namespace {

WideString ProgramFolder() {
  WCHAR path[1024] = {};
  GetModuleFileNameW(nullptr, path, 1024);
  WideString folder(path);
  return folder.substr(0, folder.find_last_of(TEXT('\\')) + 1);
}

// A page template of no controls.
struct EmptyTemplate {
  DLGTEMPLATE dialog{WS_POPUP, 0, 0, 0, 0, 200, 150};
  WORD menu = 0;
  WORD windowClass = 0;
  WORD title = 0;
};

}  // namespace

CompstuiStrings::CompstuiStrings()
    : module_(LoadLibraryW((ProgramFolder() + TEXT("ui_test_modules\\COMPSTUI.DLL")).c_str())) {}

Sheet::Sheet(HANDLE printer) {
  // The core's record: its size and the private part behind it, portrait and not shown by
  // the status monitor unless a test says otherwise.
  publicDm.dmSize = sizeof(DEVMODEW);
  publicDm.dmDriverExtra = sizeof(PrivateDevmode);
  SetPublicDevmodeDefaults(printer, &publicDm);
  publicDm.dmOrientation = DMORIENT_PORTRAIT;
  lstrcpyW(publicDm.dmDeviceName, TEXT("V820"));
  SetPrivateDevmodeDefaults(printer, privateDm.get());
  privateDm->IsSmEnable = 0;
  uiObject.cbSize = sizeof(uiObject);
  params.cbSize = sizeof(params);
  params.poemuiobj = &uiObject;
  params.hPrinter = printer;
  params.pPrinterName = const_cast<PWSTR>(TEXT("V820"));
  params.hOEMHeap = GetProcessHeap();
  params.pPublicDM = &publicDm;
  params.pOEMDM = privateDm.get();
  info.cbSize = sizeof(info);
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.hComPropSheet = compstui.Handle();
  info.pfnComPropSheet = ComPropSheetRecorder::Callback;
  info.lParamInit = reinterpret_cast<LPARAM>(&params);
}

SheetContext* Sheet::Context() const {
  return compstui.pages.empty()
             ? nullptr
             : reinterpret_cast<SheetContext*>(compstui.pages.front().page.lParam);
}

PageWindow::PageWindow(const PROPSHEETPAGEW& page) : page_(page) {
  static const EmptyTemplate kTemplate;
  window_ = CreateDialogIndirectParamW(nullptr, &kTemplate.dialog, nullptr, page_.pfnDlgProc,
                                       reinterpret_cast<LPARAM>(&page_));
}

PageWindow::~PageWindow() {
  if (window_) DestroyWindow(window_);
}

LRESULT PageWindow::Notify(UINT code) {
  PSHNOTIFY notify = {};
  notify.hdr.hwndFrom = GetParent(window_);
  notify.hdr.code = code;
  return SendMessageW(window_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

void UiPluginTest::SetUp() {
  winplat::testing::AddPrinter({});
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer_.Put(), nullptr));
  library_.Reset(LoadLibraryW(TEXT("TLV820UI.dll")));
  ASSERT_TRUE(library_);
  getClassObject_ =
      reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(library_.Get(), "DllGetClassObject"));
  canUnloadNow_ =
      reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(library_.Get(), "DllCanUnloadNow"));
  ASSERT_NE(getClassObject_, nullptr);
  ASSERT_NE(canUnloadNow_, nullptr);
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), S_OK);
  factory->Release();
  plugin_ = static_cast<IPrintOemUI2*>(object);
}

void UiPluginTest::TearDown() {
  if (plugin_) plugin_->Release();
  library_.Reset();
  printer_.Reset();
}

IClassFactory* UiPluginTest::Factory() {
  void* object = nullptr;
  EXPECT_EQ(getClassObject_(CLSID_OEMUI, IID_IClassFactory, &object), S_OK);
  return static_cast<IClassFactory*>(object);
}

HRESULT UiPluginTest::Call(Sheet& sheet, SheetKind kind, WORD reason, LPARAM lParam) {
  sheet.info.Reason = reason;
  return kind == SheetKind::Document ? plugin_->DocumentPropertySheets(&sheet.info, lParam)
                                     : plugin_->DevicePropertySheets(&sheet.info, lParam);
}

HRESULT UiPluginTest::Open(Sheet& sheet, SheetKind kind) {
  return Call(sheet, kind, PROPSHEETUI_REASON_INIT);
}

}  // namespace ui_test
