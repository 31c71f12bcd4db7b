// DocumentPropertiesW and PrinterProperties, handed to the printer driver's user interface.
#include "spooler/properties.h"

#include "spooler/printer_handle.h"
#include "spooler/store.h"

#include <memory>
#include <mutex>

namespace winplat::spooler {
namespace {

// The lock and the handler are function-local statics, created on first use, so a handler may be
// set during static initialization in another source file.
std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

// Hands out a reference to the shared slot; use it only while holding HandlerLock, as both callers
// below do.
std::shared_ptr<const PropertiesHandler>& Handler() {
  static std::shared_ptr<const PropertiesHandler> handler;
  return handler;
}

}  // namespace

// Returns a copy of the pointer and releases the lock before the handler is called. A handler can
// therefore run for long, or replace itself, without blocking on this lock, and its object lives
// until the call ends.
std::shared_ptr<const PropertiesHandler> CurrentPropertiesHandler() {
  std::lock_guard lock(HandlerLock());
  return Handler();
}

void SetPropertiesHandler(PropertiesHandler handler) {
  std::shared_ptr<const PropertiesHandler> next;
  // With no function set, next stays null, so a caller needs no separate test for an empty
  // handler.
  if (handler.documentProperties || handler.printerProperties ||
      handler.deviceCapabilities)
    next = std::make_shared<const PropertiesHandler>(std::move(handler));
  std::lock_guard lock(HandlerLock());
  Handler() = std::move(next);
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR /*deviceName*/, PDEVMODEW output,
                         PDEVMODEW input, DWORD mode) {
  auto handle = LookupPrinter(printer);
  if (!handle) return -1;
  if (auto handler = CurrentPropertiesHandler(); handler && handler->documentProperties)
    return handler->documentProperties(window, printer, handle->Name(), output, input, mode);
  // Without the driver's interface only the size of a DEVMODE the spooler holds is known.
  if (mode == 0) {
    // The answer is in bytes, private driver data included: a stored record of 320 bytes returns
    // 320. With nothing stored the query fails like the other modes.
    const std::vector<BYTE> devMode = EffectiveDevMode(handle->Name());
    if (!devMode.empty()) return static_cast<LONG>(devMode.size());
  }
  SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
  return -1;
}

BOOL PrinterProperties(HWND window, HANDLE printer) {
  auto handle = LookupPrinter(printer);
  if (!handle) return FALSE;
  if (auto handler = CurrentPropertiesHandler(); handler && handler->printerProperties)
    return handler->printerProperties(window, printer, handle->Name());
  SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
  return FALSE;
}
