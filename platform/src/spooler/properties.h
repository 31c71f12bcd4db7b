// The printer driver's user interface behind DocumentPropertiesW, PrinterProperties and
// DeviceCapabilitiesW. The printer core's UI side sets the handler; until then the first two
// fail with ERROR_UNKNOWN_PRINTER_DRIVER and the capabilities are the spooler's own.
// Internal to winplat.
#pragma once

#include <winspool.h>

#include <functional>
#include <memory>
#include <string>

namespace winplat::spooler {

struct PropertiesHandler {
  // DocumentPropertiesW for the printer the handle names (printerName), with Windows'
  // contract: mode 0 gives the size of the driver's DEVMODE; DM_IN_BUFFER merges `input`,
  // DM_IN_PROMPT shows the document sheet (IDOK or IDCANCEL), DM_OUT_BUFFER writes `output`.
  std::function<LONG(HWND window, HANDLE printer, const std::u16string& printerName,
                     DEVMODEW* output, const DEVMODEW* input, DWORD mode)>
      documentProperties;
  // PrinterProperties: shows the device sheet; TRUE when it was shown.
  std::function<BOOL(HWND window, HANDLE printer, const std::u16string& printerName)>
      printerProperties;
  // DeviceCapabilitiesW: the driver's answer, given the spooler's own (`ownAnswer`, -1 where
  // it has none; `output` already filled where it has one).
  std::function<int(const std::u16string& printerName, WORD capability, LPWSTR output,
                    const DEVMODEW* devMode, int ownAnswer)>
      deviceCapabilities;
};

// Replaces the handler (an empty one removes it). Thread-safe; calls in progress finish with
// the handler they started with.
void SetPropertiesHandler(PropertiesHandler handler);
// The handler in place, or null.
std::shared_ptr<const PropertiesHandler> CurrentPropertiesHandler();

}  // namespace winplat::spooler
