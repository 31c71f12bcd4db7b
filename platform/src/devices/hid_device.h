// An open HID device, what CreateFileW gives for a HID interface path: the listed device's
// description and, when opened for reading or writing, a connection to its endpoint, where
// each packet is one whole report. On a handle opened with FILE_FLAG_OVERLAPPED a request
// with an OVERLAPPED pends until it completes; every other request completes before it
// returns. Internal to winplat.
#pragma once

#include "devices/device_list.h"
#include "devices/endpoint.h"
#include "files/file_object.h"

#include <winplat/types.h>

#include <memory>

namespace winplat::devices {

class HidDeviceFile : public FileObject {
 public:
  // Opens the listed device at path. Access without read or write (a query of attributes and
  // capabilities) needs no endpoint. Null with *error set on failure.
  static std::shared_ptr<HidDeviceFile> Open(const std::u16string& path,
                                             const OpenRequest& request, DWORD* error);

  const DeviceEntry& entry() const { return entry_; }

  // One whole output report each write; a read waits for the next input report, which it
  // gives at the input report length into a buffer of at least that length.
  DWORD Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Cancel(DWORD threadId) override;

 private:
  HidDeviceFile(DeviceEntry entry, const OpenRequest& request, std::unique_ptr<Endpoint> endpoint);
  bool Allowed(DWORD right) const;
  DWORD Run(Endpoint::Request request, DWORD* done, OVERLAPPED* overlapped);

  DeviceEntry entry_;
  OpenRequest request_;
  std::unique_ptr<Endpoint> endpoint_;
};

}  // namespace winplat::devices
