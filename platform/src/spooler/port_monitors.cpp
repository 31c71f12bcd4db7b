// The two outside port monitors' transceivers, answered from the port's entry.
#include "spooler/port_monitors.h"

#include "core/text.h"
#include "spooler/ports.h"

#include <winplat/errors.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace winplat::portmon {
namespace {

using spooler::PortEntry;

// Answers "GetConfig" for the TCP/IP and HID monitors from a port's stored settings, without
// contacting a device. Both transceivers are registered under their monitor's name during static
// initialization. Each lets PrepareConfig check the request and clear the answer, then writes its
// own fields into it; a missing setting reads as empty text.
std::string Setting(const PortEntry& port, const char* key) {
  auto it = port.settings.find(key);
  return it == port.settings.end() ? std::string() : it->second;
}

// Lowest byte first on any host: 0x1234 becomes 34 12 00 00.
void PutU32Le(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Checks the request and the room for an answer of `size` bytes, zero-filled.
DWORD PrepareConfig(std::u16string_view dataName, BYTE* output, DWORD outputSize, DWORD size,
                    DWORD* needed) {
  // An unknown request leaves *needed alone; a short buffer still learns the size but gets no
  // bytes.
  if (dataName != u"GetConfig") return ERROR_INVALID_FUNCTION;
  *needed = size;
  if (outputSize < size) return ERROR_INSUFFICIENT_BUFFER;
  std::memset(output, 0, size);
  return ERROR_SUCCESS;
}

DWORD TcpIpTransceiver(const PortEntry& port, std::u16string_view dataName, const BYTE*, DWORD,
                       BYTE* output, DWORD outputSize, DWORD* needed) {
  DWORD status = PrepareConfig(dataName, output, outputSize, kTcpIpConfigSize, needed);
  if (status != ERROR_SUCCESS) return status;
  std::u16string address = ToUtf16(Setting(port, kAddressSetting));
  // (1560 - 520) / 2 - 1 = 519 characters. The one held back stays zero from the clearing and ends
  // the text.
  const size_t room = (kTcpIpConfigSize - kConfigFieldOffset) / sizeof(char16_t) - 1;
  if (address.size() > room) address.resize(room);
  std::memcpy(output + kConfigFieldOffset, address.c_str(), address.size() * sizeof(char16_t));
  return ERROR_SUCCESS;
}

DWORD HidTransceiver(const PortEntry& port, std::u16string_view dataName, const BYTE*, DWORD,
                     BYTE* output, DWORD outputSize, DWORD* needed) {
  DWORD status = PrepareConfig(dataName, output, outputSize, kHidConfigSize, needed);
  if (status != ERROR_SUCCESS) return status;
  auto hex = [&](const char* key) {
    // The text is read as hexadecimal, so "1a2b" gives 0x1A2B; an absent setting gives 0.
    return static_cast<uint32_t>(std::strtoul(Setting(port, key).c_str(), nullptr, 16));
  };
  PutU32Le(output + kConfigFieldOffset, hex(kVendorSetting));
  PutU32Le(output + kConfigFieldOffset + 4, hex(kProductSetting));
  return ERROR_SUCCESS;
}

// Exists for its initializer, which does the registering; the value itself is not used.
[[maybe_unused]] const bool kRegistered = [] {
  spooler::RegisterPortMonitor(kTcpIpMonitor, TcpIpTransceiver);
  spooler::RegisterPortMonitor(kHidMonitor, HidTransceiver);
  return true;
}();

}  // namespace
}  // namespace winplat::portmon
