// An open HID device, what CreateFileW gives for a HID interface path: the listed device's
// description and, when opened for reading or writing, a connection to its endpoint, where
// each packet is one whole report. On a handle opened with FILE_FLAG_OVERLAPPED a request
// with an OVERLAPPED pends until it completes; every other request completes before it
// returns. Internal to winplat.
#pragma once

#include "devices/device_list.h"
#include "devices/endpoint.h"

#include <winplat/types.h>

#include <memory>

namespace winplat::devices {

class HidDeviceFile : public EndpointFile {
 public:
  // Opens the listed device at path. Access without read or write (a query of attributes and
  // capabilities) needs no endpoint. Null with *error set on failure.
  static std::shared_ptr<HidDeviceFile> Open(const std::u16string& path, const OpenRequest& request,
                                             DWORD* error);

  const DeviceEntry& entry() const { return entry_; }

  // One whole output report each write; a read waits for the next input report, which it
  // gives at the input report length into a buffer of at least that length.
  DWORD Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;

 private:
  HidDeviceFile(DeviceEntry entry, const OpenRequest& request, std::unique_ptr<Endpoint> endpoint)
      : EndpointFile(request, std::move(endpoint)), entry_(std::move(entry)) {}

  DeviceEntry entry_;
};

}  // namespace winplat::devices
