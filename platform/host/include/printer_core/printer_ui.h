// The printer core's user-interface side: it loads a UI plug-in through its class object,
// hands it the core's helpers over the core's feature list, shows its sheets through compstui
// and answers DocumentPropertiesW, PrinterProperties and DeviceCapabilitiesW through it.
//
// A UI session is one plug-in object with the heap of its page parameters and the core's
// helper objects; "COMPSTUI.DLL" (the strings the feature list names) is loaded while a
// session lives. The heap outlives the plug-in object's last Release; the helpers are the
// core's own and are freed when the session ends.
#pragma once

#include <objbase.h>
#include <prcomoem.h>
#include <winspool.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace printer_core {

// One feature of the core's printer description with its options, in order.
struct CoreFeature {
  const char* keyword;
  std::vector<const char*> options;
};
// "RESDLL", "Orientation", "Duplex", "ColorMode", "PaperSize".
const std::vector<CoreFeature>& CoreFeatures();

// A UI plug-in library with its class object. Not copyable; the library is freed at
// destruction.
class UiDriver {
 public:
  // Loads the library (a Windows path). Null with a message when it or its class object
  // cannot be had.
  static std::unique_ptr<UiDriver> Load(const std::u16string& library, std::string* error);
  // A class object the caller has in hand; `module` is handed to the plug-in as hModule.
  static std::unique_ptr<UiDriver> FromClassObject(LPFNGETCLASSOBJECT getClassObject,
                                                   HMODULE module);
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  // A new plug-in object (one reference), or null with a message.
  IPrintOemUI2* CreatePlugin(std::string* error) const;
  HMODULE Module() const { return module_; }

 private:
  UiDriver() = default;
  HMODULE library_ = nullptr;  // ours to free
  HMODULE module_ = nullptr;
  LPFNGETCLASSOBJECT getClassObject_ = nullptr;
};

// A DEVMODE as the core keeps it: the public record followed by the plug-in's private part.
class CoreDevMode {
 public:
  CoreDevMode() = default;
  CoreDevMode(const std::u16string& printer, DWORD privateSize);
  DEVMODEW* Public() { return reinterpret_cast<DEVMODEW*>(bytes_.data()); }
  const DEVMODEW* Public() const { return reinterpret_cast<const DEVMODEW*>(bytes_.data()); }
  BYTE* Private() { return bytes_.data() + sizeof(DEVMODEW); }
  const std::vector<BYTE>& Bytes() const { return bytes_; }
  bool Empty() const { return bytes_.empty(); }

 private:
  std::vector<BYTE> bytes_;
};

struct SheetResult {
  LONG result = -1;  // CPSUI_OK, CPSUI_CANCEL, or below 0 when the sheet could not be shown
  // The plug-in told the core the sheet was applied (CPSFUNC_SET_RESULT with CPSUI_OK).
  bool applied = false;
  CoreDevMode devMode;  // what the sheet edited, as it was when the sheet closed
  // `devMode` at the last apply (empty without one): what OK, whose apply comes last, and a
  // Cancel after an Apply leave applied.
  CoreDevMode appliedDevMode;
};

class CoreHelpers;

// One plug-in object of a printer with its heap and the core's helpers.
class UiSession {
 public:
  // Creates the plug-in object, asks its GetInfo, publishes the core's helpers and makes the
  // session's DEVMODE: the plug-in's defaults, merged with the printer's stored default.
  // `printer` stays the caller's. Null with a message when the plug-in cannot be made.
  static std::unique_ptr<UiSession> Start(const UiDriver& driver, HANDLE printer,
                                          const std::u16string& printerName, std::string* error);
  ~UiSession();
  UiSession(const UiSession&) = delete;
  UiSession& operator=(const UiSession&) = delete;

  IPrintOemUI2* Plugin() const { return plugin_; }
  HANDLE Heap() const { return heap_; }
  DWORD PrivateSize() const { return privateSize_; }
  // The plug-in's defaults merged with the printer's stored default DEVMODE.
  const CoreDevMode& DevMode() const { return devMode_; }
  // The plug-in's merge of `input` (a whole DEVMODE, its private part dmDriverExtra bytes)
  // into `into`.
  void Merge(CoreDevMode& into, const DEVMODEW& input) const;

  // The document sheet, modal on this thread, editing `devMode` (the session's when null).
  // `flags` go to the plug-in as OEMUIPSPARAM.dwFlags (DM_NOPERMISSION).
  SheetResult DocumentSheet(HWND owner, const CoreDevMode* devMode, DWORD flags);
  // The device sheet, editing the session's DEVMODE.
  SheetResult DeviceSheet(HWND owner, DWORD flags);
  // The plug-in's answer with the core's own as dwOld; the core's own when the call fails.
  // `devMode`, when given, is merged into a copy of the session's first.
  DWORD DeviceCapability(WORD capability, LPWSTR output, DWORD coreAnswer,
                         const DEVMODEW* devMode = nullptr);

 private:
  UiSession() = default;
  SheetResult Sheet(HWND owner, const CoreDevMode* devMode, DWORD flags, bool device);

  HMODULE compstui_ = nullptr;
  HANDLE heap_ = nullptr;
  HANDLE printer_ = nullptr;
  std::u16string printerName_;
  HMODULE pluginModule_ = nullptr;
  IPrintOemUI2* plugin_ = nullptr;
  std::unique_ptr<CoreHelpers> helpers_;
  OEMUIOBJ uiObject_ = {};
  DWORD privateSize_ = 0;
  CoreDevMode devMode_;
};

// The UI plug-in of a printer, or null when it has none.
using UiDriverFor = std::function<std::shared_ptr<UiDriver>(const std::u16string& printer)>;
// The package's plug-in "TLV820UI.dll" in the driver folder, loaded on first use and kept.
UiDriverFor DriverFolderUi();

// Routes DocumentPropertiesW, PrinterProperties and DeviceCapabilitiesW of every printer
// through its UI plug-in, until RemovePrinterUi. When the plug-in applied a sheet (OK, or
// Cancel after Apply), the DEVMODE as its last apply left it becomes the printer's default
// (SetPrinterW level 2) and DocumentPropertiesW's output with IDOK, unless the caller's handle
// may not administer the printer: then the sheet has DM_NOPERMISSION and nothing is stored.
void InstallPrinterUi(UiDriverFor driverFor);
void RemovePrinterUi();

// The caption of a printer's document sheet and of its device sheet.
std::u16string DocumentSheetCaption(const std::u16string& printer);
std::u16string DeviceSheetCaption(const std::u16string& printer);

// The driver events of the plug-in, on a plug-in object of their own.
HRESULT RunDriverEvent(const UiDriver& driver, DWORD event);
HRESULT RunPrinterEvent(const UiDriver& driver, const std::u16string& printer, INT event);

// ---- What the core's UI side saw, for tests (process-wide) ----

struct FeatureOptionPair {
  std::string feature;
  std::string option;
  bool operator==(const FeatureOptionPair&) const = default;
};

// A page handed to compstui with CPSFUNC_ADD_PROPSHEETPAGEW.
struct CompstuiPage {
  ULONG_PTR templateId = 0;  // the template's id (or its address, when named)
  std::u16string title;      // pszTitle as a string
  DWORD flags = 0;
  HINSTANCE instance = nullptr;
  LPARAM lParam = 0;
  HANDLE actCtx = nullptr;
};

struct UiRecords {
  int enumFeaturesCalls = 0;
  std::vector<std::vector<FeatureOptionPair>> setOptions;  // each SetOptions call's pairs
  std::vector<CompstuiPage> pages;
  std::vector<LONG_PTR> setResults;  // results given with CPSFUNC_SET_RESULT
  std::vector<std::u16string> sheetCaptions;
};
UiRecords ReadUiRecords();
void ClearUiRecords();

// From now on SetOptions also sets the paper, as the core may; nullopt leaves it alone.
struct PaperChange {
  short paperSize = 0;
  std::u16string formName;
  short width = 0;   // 0.1 mm
  short length = 0;  // 0.1 mm
};
void SetOptionsChangesPaper(std::optional<PaperChange> change);

}  // namespace printer_core
