// An open USB printer-class device, what CreateFileW gives for a USB printer interface path:
// its bulk pipes (ReadFile, WriteFile) and the vendor get-command request on its control
// pipe (DeviceIoControl), carried to the endpoint that serves it. On a handle opened with
// FILE_FLAG_OVERLAPPED every request with an OVERLAPPED pends, as the class driver's do.
// Internal to winplat.
#pragma once

#include "devices/device_list.h"
#include "devices/endpoint.h"

#include <memory>

namespace winplat::devices {

class UsbPrintDeviceFile : public EndpointFile {
 public:
  static std::shared_ptr<UsbPrintDeviceFile> Open(const std::u16string& path,
                                                  const OpenRequest& request, DWORD* error);

  // A read takes what is left of the device's oldest transfer, at most size bytes.
  DWORD Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* done,
                OVERLAPPED* overlapped) override;

 private:
  UsbPrintDeviceFile(const OpenRequest& request, std::unique_ptr<Endpoint> endpoint)
      : EndpointFile(request, std::move(endpoint)) {}
};

}  // namespace winplat::devices
