// Reading the printer's identity block by its spooler name.
#include "channel.h"

#include "printercomm/identity_block.h"
#include "printercomm/printer_port.h"

#include <winioctl.h>
#include <usbprint.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace printercomm {

int PrinterPort::OpenForQuery(const WCHAR* printerName, HANDLE* handle, PortKind* kind,
                              int networkMode) {
#if defined(PRINTERCOMM_VARIANT_PLUGIN)
  return OpenByPrinterName(printerName, handle, kind, networkMode);
#else
  return OpenByPrinterName(printerName, handle, kind, 1, networkMode);
#endif
}

DWORD PrinterPort::UsbIdentityRequest(HANDLE file, BYTE* block, DWORD size) {
  if (IsInvalidHandle(file)) return 0;
  // The plug-ins use a record of their own for the one request; the others renew the port's.
  OVERLAPPED own{};
  UniqueEvent ownEvent;
  OVERLAPPED* record = &own;
  if constexpr (kVariant == Variant::PlugIn) {
    ownEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    own.hEvent = ownEvent.Get();
  } else {
    FreeUsbRecord(file);
    record = UsbRecord();
  }
  if (!record || !record->hEvent) return 0;
  DWORD count = 0;
  if (!DeviceIoControl(file, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, 0, block, size, &count,
                       record)) {
    count = 0;
    if (GetLastError() == ERROR_IO_PENDING && !GetOverlappedResult(file, record, &count, FALSE)) {
      count = 0;
      // A request that ends with an error has read nothing.
      if (GetLastError() != ERROR_IO_INCOMPLETE ||
          WaitForSingleObject(record->hEvent, kIdentityWaitMs) != WAIT_OBJECT_0 ||
          !GetOverlappedResult(file, record, &count, FALSE))
        count = 0;
    }
    // Nothing may write the block or the record once this returns.
    CancelIo(file);
    DWORD ignored = 0;
    GetOverlappedResult(file, record, &ignored, TRUE);
  }
  return count;
}

int PrinterPort::QueryIdentityOverNetwork(const WCHAR* printerName, BYTE* block, DWORD size,
                                          DWORD* count) {
  if (network_.QueryDeviceInfo(network_.matched_record(), block, size, count) == kNetConfigDone)
    return 1;
  *count = 0;
  // Once more, to the printer's own address instead of a broadcast.
  HANDLE handle = INVALID_HANDLE_VALUE;
  PortKind kind = PortKindNone;
  if (!OpenForQuery(printerName, &handle, &kind, kNetworkClearRecord) || kind != PortKindTcpIp)
    return -1;
  network_.SetTargetAddress(printer_address_);
  int result =
      network_.QueryDeviceInfo(network_.matched_record(), block, size, count) == kNetConfigDone
          ? 1
          : -1;
  if (result != 1) *count = 0;
  network_.SetTargetAddress("");
  return result;
}

int PrinterPort::ReadIdentityBlock(const WCHAR* printerName, BYTE* buffer, DWORD size,
                                   DWORD* length) {
  if (length) *length = 0;
  if (!buffer && size) return 0;
  // The plug-ins always ask for a whole block.
  const DWORD workSize = kVariant == Variant::PlugIn ? kIdentityBlockSize : size;
  std::vector<BYTE> work(workSize, 0);
  HANDLE handle = INVALID_HANDLE_VALUE;
  PortKind kind = PortKindNone;
  if (!OpenForQuery(printerName, &handle, &kind, kNetworkLocate)) return 0;
  int result = 0;
  DWORD count = 0;
  switch (kind) {
    case PortKindUsb:
      count = UsbIdentityRequest(handle, work.data(), workSize);
      result = count ? 1 : 0;
      break;
    case PortKindHid:
      // The plug-ins ask a HID printer as they ask a USB one; the others read nothing.
      if constexpr (kVariant == Variant::PlugIn) {
        count = UsbIdentityRequest(handle, work.data(), workSize);
        result = count ? 1 : 0;
      } else {
        result = 1;
      }
      break;
    case PortKindTcpIp:
      result = QueryIdentityOverNetwork(printerName, work.data(), workSize, &count);
      break;
    case PortKindNone:
    case PortKindLpt:
    case PortKindCom:
      break;
  }
  // The length says what the caller's buffer holds.
  const DWORD stored = result == 1 ? std::min({count, size, workSize}) : 0;
  if (stored) std::memcpy(buffer, work.data(), stored);
  if (length) *length = stored;
  Close(&handle, kind, 1);
  return result;
}

}  // namespace printercomm
