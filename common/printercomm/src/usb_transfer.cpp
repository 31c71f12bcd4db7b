// Commands and replies over the USB printer class: overlapped writes and reads on the port's
// record, each waited for at most 1000 ms.
#include "channel.h"

#include "printercomm/printer_port.h"

namespace printercomm {

struct UsbTransfer {
  enum class How {
    AtOnce,      // completed in the call
    Async,       // pended, then completed
    Unexpected,  // completed at once where it had to pend
    Failed,
    TimedOut,
  };
  How how;
  DWORD count = 0;

  bool done() const { return how == How::AtOnce || how == How::Async; }
};

using How = UsbTransfer::How;

void PrinterPort::CancelPendingIo(HANDLE file) {
  if (!usb_overlapped_) return;
  CancelIo(file);
  DWORD count = 0;
  GetOverlappedResult(file, usb_overlapped_.get(), &count, TRUE);
  usb_event_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  *usb_overlapped_ = OVERLAPPED{};
  usb_overlapped_->hEvent = usb_event_.Get();
}

UsbTransfer PrinterPort::UsbWait(HANDLE file) {
  OVERLAPPED* record = usb_overlapped_.get();
  DWORD count = 0;
  UsbTransfer transfer{How::Failed};
  if (GetOverlappedResult(file, record, &count, FALSE)) {
    transfer = {How::Async, count};
  } else if (GetLastError() == ERROR_IO_INCOMPLETE) {
    if (WaitForSingleObject(record->hEvent, kUsbWaitMs) != WAIT_OBJECT_0)
      transfer = {How::TimedOut};
    // A request that ended with an error moved nothing.
    else if (GetOverlappedResult(file, record, &count, FALSE))
      transfer = {How::Async, count};
  }
  CancelPendingIo(file);
  return transfer;
}

UsbTransfer PrinterPort::UsbWrite(HANDLE file, const BYTE* data, DWORD length) {
  OVERLAPPED* record = UsbRecord();
  if (!record) return {How::Failed};
  DWORD count = 0;
  if (WriteFile(file, data, length, &count, record)) return {How::AtOnce, count};
  if (GetLastError() != ERROR_IO_PENDING) return {How::Failed};
  return UsbWait(file);
}

// A read after a write completes as the write did: pending after a write that pended, at
// once after one that completed at once. A read alone (write Failed) may do either.
UsbTransfer PrinterPort::UsbRead(HANDLE file, const UsbTransfer& write) {
  OVERLAPPED* record = UsbRecord();
  if (!record) return {How::Failed};
  DWORD count = 0;
  if (ReadFile(file, receive_, kReceiveLimit, &count, record))
    return write.how == How::Async ? UsbTransfer{How::Unexpected} : UsbTransfer{How::AtOnce, count};
  if (GetLastError() != ERROR_IO_PENDING) return {How::Failed};
  if (write.how == How::AtOnce) {
    CancelPendingIo(file);
    return {How::TimedOut};
  }
  return UsbWait(file);
}

int PrinterPort::UsbExchange(HANDLE* handle, const BYTE* command, DWORD length, BYTE** reply,
                             DWORD* replyLength, DWORD delayMs, bool close) {
  if (IsInvalidHandle(*handle)) return -1;
  const int result = [&] {
    const UsbTransfer write = UsbWrite(*handle, command, length);
    if (!write.done()) return -1;
    if (write.how == How::Async && delayMs) Sleep(delayMs);
    const UsbTransfer read = UsbRead(*handle, write);
    if (read.how == How::Unexpected) return -1;
    if (!read.done()) return -2;
    return DeliverReply(receive_, read.count, reply, replyLength);
  }();
  if (close) Close(handle, PortKindUsb, 0);
  return result;
}

int PrinterPort::UsbReadReply(HANDLE* handle, BYTE** reply, DWORD* replyLength) {
  if (IsInvalidHandle(*handle)) return -1;
  const UsbTransfer read = UsbRead(*handle, UsbTransfer{How::Failed});
  if (read.how == How::TimedOut) return -2;
  if (!read.done()) return -1;
  return DeliverReply(receive_, read.count, reply, replyLength);
}

int PrinterPort::UsbWriteCommand(HANDLE* handle, const BYTE* data, DWORD length, DWORD* written) {
  if (IsInvalidHandle(*handle)) return -1;
  const UsbTransfer write = UsbWrite(*handle, data, length);
  if (!write.done()) return -1;
  if (written) *written = write.count;
  return static_cast<int>(write.count);
}

}  // namespace printercomm
