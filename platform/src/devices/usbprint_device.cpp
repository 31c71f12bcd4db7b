/*
 * Opens USB printer interface paths and carries reads, writes and the vendor get-command over one
 * endpoint connection. Each method checks its arguments, builds an Endpoint::Request and hands it
 * to Run. What tells the requests apart is the tag byte that starts each packet sent and the kind
 * of answer awaited: data for a read, acknowledgements for a write, a control reply for the vendor
 * request.
 */
#include "devices/usbprint_device.h"

#include <usbprint.h>

#include <winplat/errors.h>

#include <algorithm>

namespace winplat::devices {
namespace {

// Bulk-out data goes in packets of at most this many bytes.
constexpr DWORD kBulkChunk = 16 * 1024;

}  // namespace

std::shared_ptr<UsbPrintDeviceFile> UsbPrintDeviceFile::Open(const std::u16string& path,
                                                             const OpenRequest& request,
                                                             DWORD* error) {
  auto entry = FindDeviceByPath(path);
  if (!entry || entry->device_class != DeviceClass::UsbPrint) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  std::unique_ptr<Endpoint> endpoint;
  if (request.access & (GENERIC_READ | GENERIC_WRITE | GENERIC_ALL)) {
    endpoint = Endpoint::Connect(entry->socket, Framing::Pipes);
    if (!endpoint) {
      *error = ERROR_DEVICE_NOT_CONNECTED;
      return nullptr;
    }
  }
  return std::shared_ptr<UsbPrintDeviceFile>(new UsbPrintDeviceFile(request, std::move(endpoint)));
}

DWORD UsbPrintDeviceFile::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  *done = 0;
  if (!Allowed(GENERIC_READ)) return ERROR_ACCESS_DENIED;
  // A null buffer is accepted only with size 0.
  if (!buffer && size) return ERROR_INVALID_USER_BUFFER;
  Endpoint::Request request;
  request.awaits = Endpoint::Awaits::Data;
  request.buffer = static_cast<uint8_t*>(buffer);
  request.size = size;
  return Run(std::move(request), done, overlapped);
}

DWORD UsbPrintDeviceFile::Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  *done = 0;
  if (!Allowed(GENERIC_WRITE)) return ERROR_ACCESS_DENIED;
  if (!data && size) return ERROR_INVALID_USER_BUFFER;
  const auto* bytes = static_cast<const uint8_t*>(data);
  Endpoint::Request request;
  // A write of 40000 bytes becomes three packets with 16384, 16384 and 7232 bytes of data, each
  // behind its own tag byte. A write of size 0 sends no packet.
  for (DWORD at = 0; at < size; at += kBulkChunk) {
    Packet packet = {kBulkOut};
    packet.insert(packet.end(), bytes + at, bytes + std::min(size, at + kBulkChunk));
    request.send.push_back(std::move(packet));
  }
  // The write reports its full size only once the device has acknowledged every packet, not when
  // they have been sent.
  request.awaits = Endpoint::Awaits::Acks;
  request.count_when_sent = size;
  return Run(std::move(request), done, overlapped);
}

DWORD UsbPrintDeviceFile::Control(DWORD code, const void* in, DWORD inSize, void* out,
                                  DWORD outSize, DWORD* done, OVERLAPPED* overlapped) {
  *done = 0;
  if (code != IOCTL_USBPRINT_VENDOR_GET_COMMAND) return ERROR_INVALID_FUNCTION;
  // Either read or write access will do, since an endpoint exists only if one of them was asked
  // for at open.
  if (!HasEndpoint()) return ERROR_ACCESS_DENIED;
  // The reply length travels in two bytes, so more than 0xFFFF could not be expressed.
  if ((!in && inSize) || (!out && outSize) || outSize > 0xFFFF) return ERROR_INVALID_PARAMETER;
  // The low byte goes first: an outSize of 1000, 0x03E8, is sent as 0xE8, 0x03.
  Packet packet = {kControlRequest, static_cast<uint8_t>(outSize & 0xFF),
                   static_cast<uint8_t>(outSize >> 8)};
  const auto* input = static_cast<const uint8_t*>(in);
  packet.insert(packet.end(), input, input + inSize);
  Endpoint::Request request;
  request.send.push_back(std::move(packet));
  request.awaits = Endpoint::Awaits::ControlReply;
  request.buffer = static_cast<uint8_t*>(out);
  request.size = outSize;
  return Run(std::move(request), done, overlapped);
}

namespace {

// Its value is never read; initialising it is what registers the path prefix when the library's
// static objects are set up.
[[maybe_unused]] const bool kUsbPrintDeviceRegistered = [] {
  RegisterDevicePath(
      u"\\\\?\\usb#",
      [](std::u16string_view path, const OpenRequest& request) -> std::shared_ptr<FileObject> {
        DWORD error = ERROR_SUCCESS;
        auto device = UsbPrintDeviceFile::Open(std::u16string(path), request, &error);
        if (!device) SetLastError(error);
        return device;
      });
  return true;
}();

}  // namespace

}  // namespace winplat::devices
