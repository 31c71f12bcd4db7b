// An open HID device: the listed device's description and, when opened for reading or
// writing, a connection to its endpoint, where each packet is one whole report. Internal to
// winplat.
#pragma once

#include "core/handles.h"
#include "devices/device_list.h"

#include <winplat/types.h>

#include <memory>
#include <mutex>

namespace winplat::devices {

class HidDeviceFile : public KernelObject {
 public:
  // Opens the listed device at path. Access without read or write (a query of attributes and
  // capabilities) needs no endpoint. Null with *error set on failure.
  static std::shared_ptr<HidDeviceFile> Open(const std::u16string& path, DWORD access,
                                             DWORD* error);
  ~HidDeviceFile() override;

  const DeviceEntry& entry() const { return entry_; }

  // One output report of exactly the output report length.
  bool Write(const void* data, DWORD length, DWORD* written, DWORD* error);
  // One input report into a buffer of at least the input report length. Waits up to
  // milliseconds of simulated time (INFINITE: without end) or until Cancel;
  // ERROR_SEM_TIMEOUT, ERROR_OPERATION_ABORTED.
  bool Read(void* buffer, DWORD length, DWORD* read, DWORD milliseconds, DWORD* error);
  // Ends every read that waits now.
  void Cancel();

 private:
  HidDeviceFile(DeviceEntry entry, DWORD access, int fd, int cancel_fd);
  bool Allowed(DWORD right, DWORD* error) const;

  DeviceEntry entry_;
  DWORD access_;
  int fd_;
  int cancel_fd_;
  std::mutex write_mutex_;
};

}  // namespace winplat::devices
