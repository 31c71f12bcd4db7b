// Closing a channel, the USB overlapped record and reply delivery.
#include "channel.h"

#include "printercomm/printer_port.h"

#include <algorithm>
#include <cstring>

namespace printercomm {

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

OVERLAPPED* PrinterPort::UsbRecord() {
  if (usb_overlapped_) return usb_overlapped_;
  auto* record = new (std::nothrow) OVERLAPPED{};
  if (!record) return nullptr;
  record->hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!record->hEvent) {
    delete record;
    return nullptr;
  }
  usb_overlapped_ = record;
  return record;
}

void PrinterPort::FreeUsbRecord(HANDLE file) {
  if (!usb_overlapped_) return;
  if (!IsInvalidHandle(file)) {
    // A cancelled request may still write its record: it is freed once the request ends.
    CancelIo(file);
    DWORD count = 0;
    GetOverlappedResult(file, usb_overlapped_, &count, TRUE);
  }
  CloseHandle(usb_overlapped_->hEvent);
  delete usb_overlapped_;
  usb_overlapped_ = nullptr;
}

int PrinterPort::Close(HANDLE* handle, PortKind kind, int networkFlag) {
  if (!handle) return 0;
  switch (kind) {
    case PortKindUsb:
      if (IsInvalidHandle(*handle)) return 0;
      FreeUsbRecord(*handle);
      CloseHandle(*handle);
      *handle = INVALID_HANDLE_VALUE;
      return 1;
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
