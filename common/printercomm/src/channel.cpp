// Closing a channel, the USB overlapped record and reply delivery.
#include "channel.h"

#include "printercomm/printer_port.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace printercomm {

// Returns the full count even when the caller's buffer took less: 10 bytes received into a 4-byte
// buffer copy 4 and return 10, with *replyLength left at 4. With a null *reply, a new[] array is
// handed over for the caller to release.
int DeliverReply(const BYTE* received, DWORD count, BYTE** reply, DWORD* replyLength) {
  if (!reply || !replyLength) return static_cast<int>(count);
  if (*reply) {
    std::memset(*reply, 0, *replyLength);
    std::memcpy(*reply, received, std::min(count, *replyLength));
    return static_cast<int>(count);
  }
  *reply = new BYTE[count];
  std::memcpy(*reply, received, count);
  *replyLength = count;
  return static_cast<int>(count);
}

// Creates the record on first use and keeps it for later calls. It is stored only once its event
// exists, so a non-null usb_overlapped_ implies a usable event.
OVERLAPPED* PrinterPort::UsbRecord() {
  if (usb_overlapped_) return usb_overlapped_.get();
  std::unique_ptr<OVERLAPPED> record(new (std::nothrow) OVERLAPPED{});
  if (!record) return nullptr;
  usb_event_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!usb_event_) return nullptr;
  record->hEvent = usb_event_.Get();
  usb_overlapped_ = std::move(record);
  return usb_overlapped_.get();
}

void PrinterPort::FreeUsbRecord(HANDLE file) {
  if (!usb_overlapped_) return;
  if (!IsInvalidHandle(file)) {
    // A cancelled request may still write its record: it is freed once the request ends.
    CancelIo(file);
    DWORD count = 0;
    GetOverlappedResult(file, usb_overlapped_.get(), &count, TRUE);
  }
  usb_overlapped_.reset();
  usb_event_.Reset();
}

// Returns 1 for a closed channel, 0 when there was nothing to close and -1 for a TCP handle
// already marked invalid.
int PrinterPort::Close(HANDLE* handle, PortKind kind, int networkFlag) {
  if (!handle) return 0;
  switch (kind) {
    case PortKindUsb: {
      if (IsInvalidHandle(*handle)) return 0;
      // The caller's handle is invalidated first; the file itself closes at the end of the scope,
      // after FreeUsbRecord has used it to cancel the request.
      const UniqueFileHandle file(std::exchange(*handle, INVALID_HANDLE_VALUE));
      FreeUsbRecord(file.Get());
      return 1;
    }
    case PortKindTcpIp:
      if (networkFlag) {
        network_.CloseSocket();
        return 1;
      }
      if (*handle == INVALID_HANDLE_VALUE) return -1;
      // WinSock was started for the socket; a value that is no socket started nothing.
      if (closesocket(SocketOf(*handle)) == 0) WSACleanup();
      *handle = INVALID_HANDLE_VALUE;
      return 1;
    case PortKindHid:
      if (IsInvalidHandle(*handle)) return 0;
      // The open device owns this handle, so it is closed through the list, which also forgets the
      // device.
      if (hid_.openDevice() && hid_.openDevice()->handle() == *handle) hid_.CloseOpenDevice();
      *handle = INVALID_HANDLE_VALUE;
      return 1;
    case PortKindNone:
    case PortKindLpt:
    case PortKindCom:
      return 0;
  }
  return 0;
}

}  // namespace printercomm
