// DocumentPropertiesW, PrinterProperties and DeviceCapabilitiesW through a printer's UI
// plug-in, and its driver and printer events.
#include "printer_core/printer_ui.h"

#include "spooler/printer_handle.h"
#include "spooler/properties.h"

#include <winplat/errors.h>

#include <cstring>
#include <mutex>

namespace printer_core {
namespace {

constexpr char16_t kPackagePlugin[] =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820UI.dll";

// A handle that is not found counts as no permission, so the sheet is then shown with
// DM_NOPERMISSION.
bool MayAdminister(HANDLE printer) {
  auto handle = winplat::spooler::LookupPrinter(printer);
  return handle && handle->MayAdminister();
}

// A session of the printer's plug-in, or null with ERROR_UNKNOWN_PRINTER_DRIVER.
std::unique_ptr<UiSession> SessionFor(const UiDriverFor& driverFor,
                                      std::shared_ptr<UiDriver>& driver, HANDLE printer,
                                      const std::u16string& name) {
  // The driver goes back through the reference parameter because the session needs its library
  // loaded; the caller has to hold it longer than the session.
  driver = driverFor(name);
  std::string error;
  std::unique_ptr<UiSession> session =
      driver ? UiSession::Start(*driver, printer, name, &error) : nullptr;
  if (!session) SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
  return session;
}

// The sheet's DEVMODE as the printer's default, unless the sheet had no permission.
bool StoreDefault(HANDLE printer, DWORD flags, CoreDevMode& devMode) {
  // Without permission nothing is stored, and that is no failure: the caller's sheet still
  // succeeds.
  if (flags & DM_NOPERMISSION) return true;
  PRINTER_INFO_2W info = {};
  info.pDevMode = devMode.Public();
  return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
}

// Answers the buffer size for mode 0, and otherwise runs the steps the mode asks for in a fixed
// order: merge the input, show the sheet, copy the output. Gives -1 on failure, else IDOK or
// IDCANCEL.
LONG DocumentProperties(const UiDriverFor& driverFor, HWND window, HANDLE printer,
                        const std::u16string& name, DEVMODEW* output, const DEVMODEW* input,
                        DWORD mode) {
  // Declared before the session so that it is destroyed after it, while the plug-in's code is
  // still needed.
  std::shared_ptr<UiDriver> driver;
  std::unique_ptr<UiSession> session = SessionFor(driverFor, driver, printer, name);
  if (!session) return -1;
  // The private size is known only to the plug-in, so even a size query has to start a session.
  const LONG size = static_cast<LONG>(sizeof(DEVMODEW) + session->PrivateSize());
  if (mode == 0) return size;
  CoreDevMode devMode = session->DevMode();
  // The input is laid over the session's defaults, not used as it stands, so the plug-in gets to
  // work it into a complete DEVMODE.
  if ((mode & DM_IN_BUFFER) && input != nullptr) session->Merge(devMode, *input);
  bool ok = true;
  bool stored = true;
  if (mode & DM_IN_PROMPT) {
    const DWORD flags = MayAdminister(printer) ? 0 : DM_NOPERMISSION;
    SheetResult sheet = session->DocumentSheet(window, &devMode, flags);
    if (sheet.result < 0) return -1;
    // OK applies the sheet last; a Cancel after an Apply keeps what was applied.
    ok = sheet.applied;
    // If nothing was applied, the output buffer stays untouched and the answer is IDCANCEL.
    if (ok) {
      devMode = sheet.appliedDevMode;
      stored = StoreDefault(printer, flags, devMode);
    }
  }
  // The buffer must hold the size that mode 0 reports. Without a prompt ok is still true, so
  // defaults plus input are copied out directly.
  if ((mode & DM_OUT_BUFFER) && output != nullptr && ok)
    std::memcpy(output, devMode.Bytes().data(), devMode.Bytes().size());
  if (!stored) return -1;
  return ok ? IDOK : IDCANCEL;
}

// FALSE means that the sheet could not be shown or its result not stored; a cancelled sheet still
// returns TRUE.
BOOL PrinterProperties(const UiDriverFor& driverFor, HWND window, HANDLE printer,
                       const std::u16string& name) {
  std::shared_ptr<UiDriver> driver;
  std::unique_ptr<UiSession> session = SessionFor(driverFor, driver, printer, name);
  if (!session) return FALSE;
  const DWORD flags = MayAdminister(printer) ? 0 : DM_NOPERMISSION;
  SheetResult sheet = session->DeviceSheet(window, flags);
  if (sheet.result < 0) return FALSE;
  if (sheet.applied && !StoreDefault(printer, flags, sheet.appliedDevMode)) return FALSE;
  return TRUE;
}

// own is the answer worked out without the plug-in. It is returned unchanged when the printer
// cannot be opened or no session starts.
int DeviceCapabilities(const UiDriverFor& driverFor, const std::u16string& name, WORD capability,
                       LPWSTR output, const DEVMODEW* devMode, int own) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return own;
  int answer = own;
  {
    // The inner block ends the session before ClosePrinter, because the session keeps using the
    // handle until it is destroyed.
    std::shared_ptr<UiDriver> driver;
    if (std::unique_ptr<UiSession> session = SessionFor(driverFor, driver, printer, name))
      answer = static_cast<int>(
          session->DeviceCapability(capability, output, static_cast<DWORD>(own), devMode));
  }
  ClosePrinter(printer);
  return answer;
}

}  // namespace

// The returned function ignores the printer's name and shares one driver among all printers.
UiDriverFor DriverFolderUi() {
  return [](const std::u16string&) -> std::shared_ptr<UiDriver> {
    static std::mutex lock;
    // Allocated and never deleted, so no destructor unloads the plug-in while the process exits.
    static std::shared_ptr<UiDriver>* loaded = new std::shared_ptr<UiDriver>;
    std::lock_guard guard(lock);
    // Loads on first use under the lock. A failed load leaves the pointer null, so the next call
    // tries again.
    if (!*loaded) {
      std::string error;
      *loaded = UiDriver::Load(kPackagePlugin, &error);
    }
    return *loaded;
  };
}

// Each handler keeps its own copy of driverFor, so the caller's object need not outlive this call.
void InstallPrinterUi(UiDriverFor driverFor) {
  winplat::spooler::SetPropertiesHandler(
      {.documentProperties =
           [driverFor](HWND window, HANDLE printer, const std::u16string& name, DEVMODEW* output,
                       const DEVMODEW* input, DWORD mode) {
             return DocumentProperties(driverFor, window, printer, name, output, input, mode);
           },
       .printerProperties =
           [driverFor](HWND window, HANDLE printer, const std::u16string& name) {
             return PrinterProperties(driverFor, window, printer, name);
           },
       .deviceCapabilities =
           [driverFor](const std::u16string& name, WORD capability, LPWSTR output,
                       const DEVMODEW* devMode, int own) {
             return DeviceCapabilities(driverFor, name, capability, output, devMode, own);
           }});
}

void RemovePrinterUi() {
  winplat::spooler::SetPropertiesHandler({});
}

// Uses a plug-in object made just for the event, with no session or published helpers, and
// releases it before returning. E_FAIL stands for an object that could not be created.
HRESULT RunDriverEvent(const UiDriver& driver, DWORD event) {
  std::string error;
  IPrintOemUI2* plugin = driver.CreatePlugin(&error);
  if (plugin == nullptr) return E_FAIL;
  const HRESULT result = plugin->DriverEvent(event, 1, nullptr, 0);
  plugin->Release();
  return result;
}

HRESULT RunPrinterEvent(const UiDriver& driver, const std::u16string& printer, INT event) {
  std::string error;
  IPrintOemUI2* plugin = driver.CreatePlugin(&error);
  if (plugin == nullptr) return E_FAIL;
  // PrinterEvent takes a writable string, so it gets a copy rather than the caller's constant one.
  std::u16string name = printer;
  const HRESULT result = plugin->PrinterEvent(name.data(), event, 0, 0);
  plugin->Release();
  return result;
}

}  // namespace printer_core
