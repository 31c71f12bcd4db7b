/*
 * Opens HID interface paths and turns each read or write into a request for one report on the
 * device's endpoint. The static initialiser at the end registers the path prefix, which leads to
 * HidDeviceFile::Open, and Open puts the listed entry and any connection into the file. Read and
 * Write check access and size against that entry, fill an Endpoint::Request and pass it to Run,
 * which decides whether the caller blocks or the request pends.
 */
#include "devices/hid_device.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

namespace winplat::devices {

std::shared_ptr<HidDeviceFile> HidDeviceFile::Open(const std::u16string& path,
                                                   const OpenRequest& request, DWORD* error) {
  auto entry = FindDeviceByPath(path);
  if (!entry || entry->device_class != DeviceClass::Hid) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  std::unique_ptr<Endpoint> endpoint;
  if (request.access & (GENERIC_READ | GENERIC_WRITE | GENERIC_ALL)) {
    endpoint = Endpoint::Connect(entry->socket, Framing::Reports);
    // A listed device whose endpoint does not answer has been unplugged.
    if (!endpoint) {
      *error = ERROR_DEVICE_NOT_CONNECTED;
      return nullptr;
    }
  }
  // The constructor is private, so std::make_shared could not reach it. The entry can be moved
  // from now, as its socket path has already been used.
  return std::shared_ptr<HidDeviceFile>(
      new HidDeviceFile(std::move(*entry), request, std::move(endpoint)));
}

DWORD HidDeviceFile::Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  *done = 0;
  if (!Allowed(GENERIC_WRITE)) return ERROR_ACCESS_DENIED;
  // The size must match exactly: with an output length of 65, both 64 and 66 bytes are refused.
  if (!data || entry_.output_length == 0 || size != entry_.output_length)
    return ERROR_INVALID_PARAMETER;
  const auto* bytes = static_cast<const uint8_t*>(data);
  Endpoint::Request request;
  // The packet holds its own copy of the bytes, so a write that pends does not depend on the
  // caller's data.
  request.send.emplace_back(bytes, bytes + size);
  request.count_when_sent = size;
  return Run(std::move(request), done, overlapped);
}

DWORD HidDeviceFile::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  *done = 0;
  if (!Allowed(GENERIC_READ)) return ERROR_ACCESS_DENIED;
  if (!buffer || entry_.input_length == 0 || size < entry_.input_length)
    return ERROR_INVALID_USER_BUFFER;
  Endpoint::Request request;
  request.awaits = Endpoint::Awaits::Data;
  request.buffer = static_cast<uint8_t*>(buffer);
  // The report length and not the caller's size: a 128-byte buffer for 65-byte reports gets 65
  // bytes, and 65 is the count.
  request.size = entry_.input_length;
  request.report_length = entry_.input_length;
  return Run(std::move(request), done, overlapped);
}

namespace {

// CreateFileW hands every HID interface path to the device list.
[[maybe_unused]] const bool kHidDeviceRegistered = [] {
  RegisterDevicePath(
      u"\\\\?\\hid#",
      [](std::u16string_view path, const OpenRequest& request) -> std::shared_ptr<FileObject> {
        DWORD error = ERROR_SUCCESS;
        auto device = HidDeviceFile::Open(std::u16string(path), request, &error);
        if (!device) SetLastError(error);
        return device;
      });
  return true;
}();

}  // namespace

}  // namespace winplat::devices
