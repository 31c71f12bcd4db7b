// The transactions by port kind, and their TCP and HID forms.
#include "channel.h"

#include "printercomm/printer_port.h"

namespace printercomm {

// Polls the non-blocking socket until bytes arrive, the link fails or kTcpReplyLimitMs has passed.
// The first recv that brings bytes ends the wait; they stay in receive_, and *count is set on
// Reply only. pauseMs is slept before every recv, so a retry costs pauseMs plus kTcpPollMs.
PrinterPort::Received PrinterPort::TcpReceive(HANDLE handle, DWORD pauseMs, DWORD* count) {
  const DWORD start = GetTickCount();
  for (;;) {
    Sleep(pauseMs);
    const int n = recv(SocketOf(handle), reinterpret_cast<char*>(receive_), kReceiveLimit, 0);
    if (n > 0) {
      *count = static_cast<DWORD>(n);
      return Received::Reply;
    }
    // A connection the printer has closed brings no reply.
    if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return Received::Failed;
    // Checked only after an empty recv, so even a pauseMs above the limit gets one read. The
    // unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 it gives 32
    // ms.
    if (GetTickCount() - start >= kTcpReplyLimitMs) return Received::TimedOut;
    Sleep(kTcpPollMs);
  }
}

// Discards bytes left from an earlier command, which the next TcpReceive would take for the new
// reply. It overwrites receive_, so a reply held there must be delivered first.
void PrinterPort::TcpDropUnread(HANDLE handle) {
  // The socket does not block: a read that would wait ends the loop, as does a closed link.
  while (recv(SocketOf(handle), reinterpret_cast<char*>(receive_), kReceiveLimit, 0) > 0) {
  }
}

int PrinterPort::TcpExchange(HANDLE* handle, const BYTE* command, DWORD length, BYTE** reply,
                             DWORD* replyLength) {
  TcpDropUnread(*handle);
  DWORD count = 0;
  const bool sent = send(SocketOf(*handle), reinterpret_cast<const char*>(command),
                         static_cast<int>(length), 0) != SOCKET_ERROR;
  const Received received = sent ? TcpReceive(*handle, 0, &count) : Received::Failed;
  // The exchange ends the connection whatever came of it.
  Close(handle, PortKindTcpIp, 0);
  if (!sent) return -1;
  if (received != Received::Reply) return -2;
  // The reply sits in receive_, a member of the port, so it can be delivered after the connection
  // is closed.
  return DeliverReply(receive_, count, reply, replyLength);
}

// Keeps the connection open unless a reply went into a buffer the caller supplied. Returns -3 for
// a handle that is no socket, -2 for a broken link and -1 for any other send error or a time-out.
int PrinterPort::TcpExchangeAfterDelay(HANDLE* handle, const BYTE* command, DWORD length,
                                       BYTE** reply, DWORD* replyLength, DWORD delayMs) {
  TcpDropUnread(*handle);
  if (send(SocketOf(*handle), reinterpret_cast<const char*>(command), static_cast<int>(length),
           0) == SOCKET_ERROR) {
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) Sleep(kTcpPollMs);
    return error == WSAENOTSOCK ? -3 : -1;
  }
  DWORD count = 0;
  switch (TcpReceive(*handle, delayMs, &count)) {
    case Received::Reply:
      break;
    case Received::Failed:
      return -2;
    case Received::TimedOut:
      return -1;
  }
  // Must be noted before DeliverReply, which gets reply by address and can change *reply.
  const bool intoCallersBuffer = reply && *reply;
  const int result = DeliverReply(receive_, count, reply, replyLength);
  if (intoCallersBuffer) Close(handle, PortKindTcpIp, 0);
  return result;
}

int PrinterPort::TcpWrite(HANDLE* handle, const BYTE* data, DWORD length, DWORD* written) {
  const int n =
      send(SocketOf(*handle), reinterpret_cast<const char*>(data), static_cast<int>(length), 0);
  if (n == SOCKET_ERROR) return -1;
  if (written) *written = static_cast<DWORD>(n);
  return n;
}

int PrinterPort::HidRead(HANDLE* handle, BYTE** reply, DWORD* replyLength) {
  if (IsInvalidHandle(*handle)) return -1;
  const int n = hid_.ReadReport(*handle, receive_);
  if (n <= 0) return n;
  return DeliverReply(receive_, static_cast<DWORD>(n), reply, replyLength);
}

// Turns the 0 that WriteReports gives for an empty command into -1, so a HID write succeeds only
// when bytes went out.
int PrinterPort::HidWrite(HANDLE* handle, const BYTE* data, DWORD length, DWORD* written) {
  if (IsInvalidHandle(*handle)) return -1;
  const int n = hid_.WriteReports(*handle, data, length);
  if (n <= 0) return -1;
  if (written) *written = static_cast<DWORD>(n);
  return n;
}

// Closes the port after a USB, TCP or HID exchange, failed ones included. A null handle, or an
// invalid one for USB or HID, returns before that.
int PrinterPort::Exchange(HANDLE* handle, PortKind kind, const BYTE* command, DWORD commandLength,
                          BYTE** reply, DWORD* replyLength) {
  if (!handle) return -1;
  switch (kind) {
    case PortKindUsb:
      return UsbExchange(handle, command, commandLength, reply, replyLength, 0, true);
    case PortKindTcpIp:
      return TcpExchange(handle, command, commandLength, reply, replyLength);
    case PortKindHid: {
      if (IsInvalidHandle(*handle)) return -1;
      hid_.DropUnread(*handle);
      DWORD written = 0;
      if (HidWrite(handle, command, commandLength, &written) < 0) {
        Close(handle, kind, 0);
        return -1;
      }
      return ReadAndClose(handle, kind, reply, replyLength);
    }
    case PortKindNone:
    case PortKindLpt:
    case PortKindCom:
      return 0;
  }
  return 0;
}

// delayMs reaches USB and TCP only; HID reads straight after the write. A HID write that fails
// gives 0 here, not the -1 of Exchange. No Close follows a USB or HID exchange.
int PrinterPort::ExchangeAfterDelay(HANDLE* handle, PortKind kind, const BYTE* command,
                                    DWORD commandLength, BYTE** reply, DWORD* replyLength,
                                    DWORD delayMs) {
  if (!handle) return -1;
  switch (kind) {
    case PortKindUsb:
      return UsbExchange(handle, command, commandLength, reply, replyLength, delayMs, false);
    case PortKindTcpIp:
      return TcpExchangeAfterDelay(handle, command, commandLength, reply, replyLength, delayMs);
    case PortKindHid: {
      if (!IsInvalidHandle(*handle)) hid_.DropUnread(*handle);
      DWORD written = 0;
      if (HidWrite(handle, command, commandLength, &written) < 0) return 0;
      return HidRead(handle, reply, replyLength);
    }
    case PortKindNone:
    case PortKindLpt:
    case PortKindCom:
      return 0;
  }
  return 0;
}

// Takes whatever is waiting, without the drop of unread input that the TCP and HID exchanges do
// first, and leaves the handle open. TCP gives -1 for a closed link and a time-out alike, while
// USB gives -2 for a time-out.
int PrinterPort::Read(HANDLE* handle, PortKind kind, BYTE** reply, DWORD* replyLength) {
  if (!handle) return -1;
  switch (kind) {
    case PortKindUsb:
      return UsbReadReply(handle, reply, replyLength);
    case PortKindTcpIp: {
      DWORD count = 0;
      if (TcpReceive(*handle, 0, &count) != Received::Reply) return -1;
      return DeliverReply(receive_, count, reply, replyLength);
    }
    case PortKindHid:
      return HidRead(handle, reply, replyLength);
    case PortKindNone:
    case PortKindLpt:
    case PortKindCom:
      return 0;
  }
  return 0;
}

int PrinterPort::ReadAndClose(HANDLE* handle, PortKind kind, BYTE** reply, DWORD* replyLength) {
  if (!handle) return -1;
  const int result = Read(handle, kind, reply, replyLength);
  Close(handle, kind, 0);
  return result;
}

int PrinterPort::Write(HANDLE* handle, PortKind kind, const BYTE* data, DWORD length,
                       DWORD* written) {
  // Zeroed before any check, so failing paths and the kinds without a write leave 0.
  if (written) *written = 0;
  if (!handle) return -1;
  switch (kind) {
    case PortKindUsb:
      return UsbWriteCommand(handle, data, length, written);
    case PortKindTcpIp:
      return TcpWrite(handle, data, length, written);
    case PortKindHid:
      return HidWrite(handle, data, length, written);
    case PortKindNone:
    case PortKindLpt:
    case PortKindCom:
      return 0;
  }
  return 0;
}

int PrinterPort::WriteAndClose(HANDLE* handle, PortKind kind, const BYTE* data, DWORD length,
                               DWORD* written) {
  const int result = Write(handle, kind, data, length, written);
  // Write has already turned a null handle into -1; the check keeps Close from getting it.
  if (handle) Close(handle, kind, 0);
  return result;
}

}  // namespace printercomm
