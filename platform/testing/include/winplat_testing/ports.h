// The spooler's ports as a test adds them, among them the ports of the two outside monitors
// that answer "GetConfig": the driver's TCP/IP port monitor and the HID port monitor.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace winplat::testing {

struct PortSpec {
  std::u16string name;
  std::u16string monitor;
  std::u16string description;
  uint32_t type = 0x3;                          // PORT_TYPE_WRITE | PORT_TYPE_READ
  std::map<std::string, std::string> settings;  // what the port's monitor keeps of it
};

// Adds the port, or replaces the port of the same name.
void AddPort(const PortSpec& spec);
void RemovePort(const std::u16string& name);

// A port of the driver's TCP/IP port monitor for a printer at address (dotted IPv4 text).
void AddTcpIpPort(const std::u16string& name, const std::string& address);
// A port of the HID port monitor for the printer with these USB ids.
void AddHidPort(const std::u16string& name, uint16_t vendorId, uint16_t productId);

}  // namespace winplat::testing
