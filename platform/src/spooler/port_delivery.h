// A finished job handed to the device its printer's port reaches, as the port's monitor
// would hand it. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace winplat::spooler {

struct Delivery {
  bool attempted = false;  // false: no monitor of this machine delivers through the port
  DWORD error = 0;         // ERROR_SUCCESS once every byte was handed over
  std::u16string failure;  // what went wrong, for the job's status text
};

// Sends the spooled bytes of `data` through `port`: a USB port USBnnn to the USB printer-class
// device whose "Port Number" is nnn, a port of the driver's TCP/IP monitor to its address on
// TCP port 9100 (an address of the loopback range: the machine's whole network). Blocks until
// the device has taken every byte: the USB device acknowledged every transfer, the TCP printer
// closed the link in order after the end of the data (a reset, or no close in time, fails).
Delivery DeliverToPort(std::u16string_view port, const std::filesystem::path& data);

}  // namespace winplat::spooler
