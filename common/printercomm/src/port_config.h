// The port monitors' answers to "GetConfig" on a port's transceiver: only the fields the port
// lookup reads are named.
#pragma once

#include <windows.h>

#include <cstddef>

namespace printercomm {

#pragma pack(push, 1)

// The driver's TCP/IP port monitor.
struct TcpIpPortConfig {
  BYTE reserved[520];  // 0: the monitor's own
  WCHAR address[520];  // 520: the printer's IPv4 address, NUL-terminated when shorter
};
static_assert(offsetof(TcpIpPortConfig, reserved) == 0);
static_assert(offsetof(TcpIpPortConfig, address) == 520);
static_assert(sizeof(TcpIpPortConfig) == 1560);

// The HID port monitor.
struct HidPortConfig {
  BYTE reserved[520];  // 0: the monitor's own
  BYTE vendorId[4];    // 520: u32 little-endian
  BYTE productId[4];   // 524: u32 little-endian
};
static_assert(offsetof(HidPortConfig, reserved) == 0);
static_assert(offsetof(HidPortConfig, vendorId) == 520);
static_assert(offsetof(HidPortConfig, productId) == 524);
static_assert(sizeof(HidPortConfig) == 528);

#pragma pack(pop)

}  // namespace printercomm
