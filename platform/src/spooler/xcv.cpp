// Transceiver handles and XcvDataW.
#include "spooler/xcv.h"

#include "spooler/ports.h"
#include "spooler/printer_handle.h"

#include <string_view>

namespace winplat::spooler {
namespace {

// The trailing space belongs to the prefix, and the comparison is case-sensitive and starts at the
// first character.
constexpr std::u16string_view kXcvPort = u",XcvPort ";

// A printer handle that names a port's transceiver instead of a printer.
class TransceiverHandle : public PrinterHandle {
 public:
  // The base class receives the full text of the opened name, prefix included, and the port name
  // is kept apart. Being a PrinterHandle, the object can be closed with ClosePrinter.
  TransceiverHandle(std::u16string name, std::u16string port, ACCESS_MASK access)
      : PrinterHandle(std::move(name), access), port_(std::move(port)) {}
  const std::u16string& port() const { return port_; }

 private:
  std::u16string port_;
};

}  // namespace

std::optional<BOOL> OpenTransceiver(LPCWSTR name, LPHANDLE handle, ACCESS_MASK access) {
  std::u16string_view text(name);
  // nullopt tells OpenPrinterW to go on and look for a printer, while FALSE ends the opening with
  // the error set here.
  if (!text.starts_with(kXcvPort)) return std::nullopt;
  // ",XcvPort P1" leaves "P1".
  std::u16string port(text.substr(kXcvPort.size()));
  std::optional<PortEntry> entry = LoadPort(port);
  // The port must be listed and its monitor able to transceive.
  if (!entry || !FindPortMonitor(entry->monitor)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  *handle =
      InsertHandle(std::make_shared<TransceiverHandle>(std::u16string(text), entry->name, access));
  return TRUE;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL XcvDataW(HANDLE xcv, LPCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output,
              DWORD outputSize, PDWORD outputNeeded, PDWORD status) {
  // Asks for the derived type because the port name exists only there.
  auto handle = winplat::LookupHandleAs<TransceiverHandle>(xcv);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A null buffer is accepted as long as its size is 0, which allows a call without input or one
  // that only asks for the output size.
  if (!dataName || !outputNeeded || !status || (!input && inputSize) || (!output && outputSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The port is loaded again on each call, so one removed after the handle was opened gives
  // ERROR_UNKNOWN_PORT.
  std::optional<PortEntry> port = LoadPort(handle->port());
  Transceiver transceiver = port ? FindPortMonitor(port->monitor) : nullptr;
  if (!transceiver) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return FALSE;
  }
  *outputNeeded = 0;
  *status = transceiver(*port, dataName, input, inputSize, output, outputSize, outputNeeded);
  // TRUE says that the monitor was asked; whether the request itself succeeded is in *status.
  return TRUE;
}
