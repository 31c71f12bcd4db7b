// An open HID device, what CreateFileW gives for a HID interface path: the listed device's
// description and, when opened for reading or writing, a connection to its endpoint, where
// each packet is one whole report. Reads and writes complete before they return, as on a
// handle opened without FILE_FLAG_OVERLAPPED. Internal to winplat.
#pragma once

#include "devices/device_list.h"
#include "files/file_object.h"

#include <winplat/types.h>

#include <memory>
#include <mutex>

namespace winplat::devices {

class HidDeviceFile : public FileObject {
 public:
  // Opens the listed device at path. Access without read or write (a query of attributes and
  // capabilities) needs no endpoint. Null with *error set on failure.
  static std::shared_ptr<HidDeviceFile> Open(const std::u16string& path, DWORD access,
                                             DWORD* error);
  ~HidDeviceFile() override;

  const DeviceEntry& entry() const { return entry_; }

  // ReadFile and WriteFile: one report each; a read waits for the next input report.
  DWORD Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;

  // One output report of exactly the output report length.
  DWORD WriteReport(const void* data, DWORD length, DWORD* written);
  // One input report into a buffer of at least the input report length; waits for it.
  DWORD ReadReport(void* buffer, DWORD length, DWORD* read);

 private:
  HidDeviceFile(DeviceEntry entry, DWORD access, int fd);
  bool Allowed(DWORD right) const;

  DeviceEntry entry_;
  DWORD access_;
  int fd_;
  std::mutex write_mutex_;
};

}  // namespace winplat::devices
