// The driver's TCP/IP port monitor and the HID port monitor as the spooler sees them: their
// names, the description of their ports, the settings they keep per port, and the layout of
// their answer to "GetConfig". Internal to winplat and its test API.
#pragma once

#include <cstddef>

namespace winplat::portmon {

inline constexpr char16_t kTcpIpMonitor[] = u"TELVORINE V820 TCP/IP Port Monitor";
inline constexpr char16_t kTcpIpPortDescription[] = u"TELVORINE V820 TCP/IP Port";
inline constexpr char16_t kHidMonitor[] = u"V820 HID Port Monitor";
inline constexpr char16_t kHidPortDescription[] = u"V820 HID Port";

// Port settings: the printer's IPv4 address text; the USB ids in hexadecimal.
inline constexpr char kAddressSetting[] = "address";
inline constexpr char kVendorSetting[] = "vendor";
inline constexpr char kProductSetting[] = "product";

// "GetConfig": the TCP/IP monitor's answer holds the address as UTF-16 text from byte 520;
// the HID monitor's the vendor and product ids (u32, little-endian) at bytes 520 and 524.
inline constexpr size_t kTcpIpConfigSize = 1560;
inline constexpr size_t kHidConfigSize = 528;
inline constexpr size_t kConfigFieldOffset = 520;

}  // namespace winplat::portmon
