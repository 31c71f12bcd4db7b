// A UI plug-in's library, its objects and the sheets shown through compstui.
#include "printer_core/printer_ui.h"

#include "stored_devmode.h"
#include "ui_core_helpers.h"

#include <compstui.h>
#include <winplat/errors.h>

#include <cstring>

namespace printer_core {
namespace {

// Merge ignores an input whose dmSize is below this; StoredDevMode applies the same bound.
constexpr WORD kSmallestDevMode = 64;

// One sheet being shown; the core's sheet routine gets it as lParamInit, the plug-in's the
// page parameters that lead it.
struct SheetCall {
  OEMUIPSPARAM param;  // first: the plug-in's lParamInit is the call's address
  IPrintOemUI2* plugin;
  bool device;
  // Held in the call because compstui is given a pointer to it, which must stay valid while the
  // sheet is up.
  WCHAR caption[300];
  bool applied;
  const CoreDevMode* edited;  // what the pages edit
  CoreDevMode* appliedCopy;   // `edited` as the last apply left it
};
// Standard layout guarantees that the struct and its first member share an address, which the cast
// in CallOf relies on.
static_assert(std::is_standard_layout_v<SheetCall>);

SheetCall* CallOf(PPROPSHEETUI_INFO info) {
  return reinterpret_cast<SheetCall*>(info->lParamInit);
}

// The plug-in's sheet routine, as the core hands it to compstui.
LONG CALLBACK PluginSheetRoutine(PPROPSHEETUI_INFO info, LPARAM lParam) {
  SheetCall* call = CallOf(info);
  // One routine serves both kinds of sheet; the device flag chooses the plug-in's method.
  const HRESULT result = call->device ? call->plugin->DevicePropertySheets(info, lParam)
                                      : call->plugin->DocumentPropertySheets(info, lParam);
  return SUCCEEDED(result) ? 1 : -1;
}

// The core's own routine: it adds the plug-in's, names the sheet and learns its result.
LONG CALLBACK CoreSheetRoutine(PPROPSHEETUI_INFO info, LPARAM lParam) {
  SheetCall* call = CallOf(info);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      info->UserData = reinterpret_cast<ULONG_PTR>(call);
      // Adds the plug-in's routine as a child of this sheet. Its lParamInit is the address of
      // param, which is also the address of the call, so CallOf works in both routines.
      const LONG_PTR added = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                                   reinterpret_cast<LPARAM>(PluginSheetRoutine),
                                                   reinterpret_cast<LPARAM>(&call->param));
      info->Result = added > 0 ? 1 : 0;
      // A result of zero or less means that the plug-in's pages were not added, and -1 then stops
      // the sheet from opening.
      return added > 0 ? 1 : -1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam)->pTitle = call->caption;
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      info->Result = static_cast<ULONG_PTR>(result->Result);
      // Copies the DEVMODE as it is at this moment. If duplex is applied, then colour changed and
      // the sheet cancelled, the copy holds the new duplex and the old colour.
      if (result->Result == CPSUI_OK) {
        // What a Cancel after it keeps: changes made later are not applied.
        call->applied = true;
        *call->appliedCopy = *call->edited;
      }
      return 1;
    }
    default:
      return 1;
  }
}

void CopyCaption(WCHAR (&to)[300], const std::u16string& from) {
  // Cuts the caption to 299 characters, leaving room for the ending zero.
  const size_t n = std::min(from.size(), std::size(to) - 1);
  std::memcpy(to, from.data(), n * sizeof(WCHAR));
  to[n] = 0;
}

}  // namespace

// ---- UiDriver ----

std::unique_ptr<UiDriver> UiDriver::Load(const std::u16string& library, std::string* error) {
  std::unique_ptr<UiDriver> driver(new UiDriver);
  driver->library_ = LoadLibraryW(library.c_str());
  if (driver->library_ == nullptr) {
    *error = "the UI plug-in cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  // module_ is what plug-ins are told, library_ is what the destructor frees. FromClassObject sets
  // only module_, so a module passed in there is not unloaded.
  driver->module_ = driver->library_;
  driver->getClassObject_ =
      reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(driver->library_, "DllGetClassObject"));
  if (driver->getClassObject_ == nullptr) {
    *error = "the UI plug-in has no DllGetClassObject";
    return nullptr;
  }
  return driver;
}

std::unique_ptr<UiDriver> UiDriver::FromClassObject(LPFNGETCLASSOBJECT getClassObject,
                                                    HMODULE module) {
  std::unique_ptr<UiDriver> driver(new UiDriver);
  driver->module_ = module;
  driver->getClassObject_ = getClassObject;
  return driver;
}

UiDriver::~UiDriver() {
  if (library_ != nullptr) FreeLibrary(library_);
}

// The returned object carries one reference that the caller must release. The driver keeps no
// record of it, so it must itself outlive the object.
IPrintOemUI2* UiDriver::CreatePlugin(std::string* error) const {
  void* object = nullptr;
  // The null test covers a plug-in that reports success without handing over an object.
  if (FAILED(getClassObject_(CLSID_OEMUI, IID_IClassFactory, &object)) || object == nullptr) {
    *error = "the UI plug-in serves no class factory";
    return nullptr;
  }
  auto* factory = static_cast<IClassFactory*>(object);
  // Cleared so that the old factory pointer cannot pass for a plug-in object if CreateInstance
  // leaves the variable alone.
  object = nullptr;
  const HRESULT created = factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object);
  factory->Release();
  if (FAILED(created) || object == nullptr) {
    *error = "the UI plug-in object cannot be created";
    return nullptr;
  }
  return static_cast<IPrintOemUI2*>(object);
}

// ---- CoreDevMode ----

CoreDevMode::CoreDevMode(const std::u16string& printer, DWORD privateSize)
    : bytes_(sizeof(DEVMODEW) + privateSize, 0) {
  // The buffer starts zeroed, so unset fields are 0 and the cut device name is terminated.
  // privateSize has to fit the WORD of dmDriverExtra; Start refuses larger sizes.
  DEVMODEW* dm = Public();
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(privateSize);
  for (size_t i = 0; i < printer.size() && i + 1 < CCHDEVICENAME; ++i)
    dm->dmDeviceName[i] = printer[i];
}

// ---- UiSession ----

std::unique_ptr<UiSession> UiSession::Start(const UiDriver& driver, HANDLE printer,
                                            const std::u16string& printerName, std::string* error) {
  // Builds the session step by step: plug-in object, heap, helpers, then the default DEVMODE. A
  // return on failure destroys the session, which releases whatever exists by then.
  std::unique_ptr<UiSession> session(new UiSession);
  // Its strings name the core's features and options.
  session->compstui_ = LoadLibraryW(u"COMPSTUI.DLL");
  session->printer_ = printer;
  session->printerName_ = printerName;
  session->pluginModule_ = driver.Module();
  session->plugin_ = driver.CreatePlugin(error);
  if (session->plugin_ == nullptr) return nullptr;
  // The heap of the page parameters lives as long as the plug-in object.
  session->heap_ = HeapCreate(0, 0, 0);
  IPrintOemUI2* plugin = session->plugin_;

  DWORD signature = 0;
  DWORD needed = 0;
  // Only the success of the call matters; the signature itself is not used further.
  if (FAILED(plugin->GetInfo(OEMGI_GETSIGNATURE, &signature, sizeof signature, &needed))) {
    *error = "the UI plug-in gives no signature";
    return nullptr;
  }
  DWORD requested = 0;
  // A plug-in that does not answer this is not refused; it is treated as asking for the default
  // helpers.
  if (FAILED(plugin->GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES, &requested, sizeof requested,
                             &needed)))
    requested = OEMPUBLISH_DEFAULT;
  session->helpers_ = std::make_unique<CoreHelpers>();
  if (FAILED(plugin->PublishDriverInterface(&session->helpers_->driverUi))) {
    *error = "the UI plug-in refuses the core's services";
    return nullptr;
  }
  // The second helper is published only to a plug-in that asked for it.
  if ((requested & OEMPUBLISH_IPRINTCOREHELPER) &&
      FAILED(plugin->PublishDriverInterface(&session->helpers_->features))) {
    *error = "the UI plug-in refuses the core's helper";
    return nullptr;
  }

  OEMDMPARAM param = {
      .cbSize = sizeof(OEMDMPARAM), .hPrinter = printer, .hModule = session->pluginModule_};
  // The first DevMode call only reports the private size. Anything over 0xFFFF is refused because
  // dmDriverExtra is a WORD.
  if (FAILED(plugin->DevMode(OEMDM_SIZE, &param)) || param.cbBufSize > 0xFFFF) {
    *error = "the UI plug-in gives no DEVMODE size";
    return nullptr;
  }
  session->privateSize_ = param.cbBufSize;
  session->devMode_ = CoreDevMode(printerName, session->privateSize_);
  param.pPublicDMIn = session->devMode_.Public();
  param.pOEMDMOut = session->devMode_.Private();
  param.cbBufSize = session->privateSize_;
  // Defaults come first and the printer's stored DEVMODE is merged over them, so the session has a
  // complete DEVMODE even when none is stored.
  plugin->DevMode(OEMDM_DEFAULT, &param);
  const std::vector<BYTE> stored = StoredDevMode(printer);
  if (!stored.empty())
    session->Merge(session->devMode_, *reinterpret_cast<const DEVMODEW*>(stored.data()));
  // Set only after devMode_ has its final buffer, because the helper keeps a bare pointer into it.
  session->helpers_->features.SetDevMode(session->devMode_.Public());
  return session;
}

// The plug-in goes first, since it may still hold the helpers and memory from the heap; the
// helpers and compstui follow.
UiSession::~UiSession() {
  if (plugin_ != nullptr) plugin_->Release();
  // Only after the plug-in object is gone: its feature list keeps strings there.
  if (heap_ != nullptr) HeapDestroy(heap_);
  helpers_.reset();
  if (compstui_ != nullptr) FreeLibrary(compstui_);
}

// An input with an impossible dmSize is ignored and leaves into as it was. Otherwise the plug-in
// itself does the merging, and into must have been made with this session's private size.
void UiSession::Merge(CoreDevMode& into, const DEVMODEW& input) const {
  if (input.dmSize < kSmallestDevMode || input.dmSize > sizeof(DEVMODEW)) return;
  // The input's private part begins at its own dmSize, not at sizeof(DEVMODEW): with a dmSize of
  // 156 it starts at byte 156. With dmDriverExtra 0 the plug-in is given no private input.
  OEMDMPARAM param = {
      .cbSize = sizeof(OEMDMPARAM),
      .hPrinter = printer_,
      .hModule = pluginModule_,
      .pPublicDMIn = const_cast<DEVMODEW*>(&input),
      .pPublicDMOut = into.Public(),
      .pOEMDMIn = input.dmDriverExtra != 0
                      ? const_cast<BYTE*>(reinterpret_cast<const BYTE*>(&input) + input.dmSize)
                      : nullptr,
      .pOEMDMOut = into.Private(),
      .cbBufSize = privateSize_};
  plugin_->DevMode(OEMDM_MERGE, &param);
}

// Shows one sheet on a copy of the DEVMODE and returns both the copy as edited and the copy as
// last applied. The session's own devMode_ is not changed by it.
SheetResult UiSession::Sheet(HWND owner, const CoreDevMode* devMode, DWORD flags, bool device) {
  SheetResult out;
  out.devMode = devMode != nullptr ? *devMode : devMode_;
  SheetCall call = {};
  call.param = {.cbSize = sizeof(OEMUIPSPARAM),
                .poemuiobj = &uiObject_,
                .hPrinter = printer_,
                .pPrinterName = printerName_.data(),
                .hModule = pluginModule_,
                .hOEMHeap = heap_,
                .pPublicDM = out.devMode.Public(),
                .pOEMDM = out.devMode.Private(),
                .dwFlags = flags};
  call.plugin = plugin_;
  call.device = device;
  // Both pointers lead into out, so the routines write straight into the result while the sheet is
  // open.
  call.edited = &out.devMode;
  call.appliedCopy = &out.appliedDevMode;
  CopyCaption(call.caption,
              device ? DeviceSheetCaption(printerName_) : DocumentSheetCaption(printerName_));
  // While the sheet is up, options the plug-in sets through the helper must reach the DEVMODE its
  // pages edit.
  helpers_->features.SetDevMode(out.devMode.Public());
  DWORD result = CPSUI_CANCEL;
  out.result =
      CommonPropertySheetUIW(owner, CoreSheetRoutine, reinterpret_cast<LPARAM>(&call), &result);
  // Points the helper back at the session's DEVMODE, as the sheet's copy passes to the caller.
  helpers_->features.SetDevMode(devMode_.Public());
  // May be true even when the sheet ended with Cancel, if an apply came before it.
  out.applied = call.applied;
  return out;
}

SheetResult UiSession::DocumentSheet(HWND owner, const CoreDevMode* devMode, DWORD flags) {
  return Sheet(owner, devMode, flags, false);
}

SheetResult UiSession::DeviceSheet(HWND owner, DWORD flags) {
  return Sheet(owner, nullptr, flags, true);
}

DWORD UiSession::DeviceCapability(WORD capability, LPWSTR output, DWORD coreAnswer,
                                  const DEVMODEW* devMode) {
  // Works on a copy, so merging the caller's DEVMODE does not alter the session's defaults.
  CoreDevMode dm = devMode_;
  if (devMode != nullptr) Merge(dm, *devMode);
  // Preset so that a plug-in which succeeds without writing a result still yields the core's
  // answer.
  DWORD result = coreAnswer;
  const HRESULT answered =
      plugin_->DeviceCapabilities(&uiObject_, printer_, printerName_.data(), capability, output,
                                  dm.Public(), dm.Private(), coreAnswer, &result);
  return FAILED(answered) ? coreAnswer : result;
}

std::u16string DocumentSheetCaption(const std::u16string& printer) {
  return printer + u" Printing Preferences";
}

std::u16string DeviceSheetCaption(const std::u16string& printer) {
  return printer + u" Properties";
}

}  // namespace printer_core
