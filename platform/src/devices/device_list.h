// The simulated machine's device list: one small text file per device under the machine root
// ("devices/<name>.device", lines key=value) naming its class, the socket its endpoint listens
// on, its ids and report lengths. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace winplat::devices {

enum class DeviceClass { Hid, UsbPrint };

struct DeviceEntry {
  std::string name;  // file stem; also part of the interface path
  DeviceClass device_class = DeviceClass::Hid;
  std::string socket;  // endpoint (a SOCK_SEQPACKET Unix socket)
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  uint16_t version = 0x0100;
  uint16_t input_length = 0;  // HID report lengths, report id byte included
  uint16_t output_length = 0;
  uint16_t feature_length = 0;
  uint16_t usage_page = 0xFF00;
  uint16_t usage = 0x0001;
  // Each report type with a length has one value capability over these usages and the
  // given count of button capabilities.
  uint16_t usage_min = 1;
  uint16_t usage_max = 1;
  uint16_t button_caps = 0;
};

// The interface path Windows would show, e.g. \\?\hid#vid_0471&pid_0055#<name>#{<class>}.
std::u16string InterfacePath(const DeviceEntry& entry);
GUID InterfaceClassGuid(DeviceClass device_class);
// The class registry key of an interface class, below HKEY_LOCAL_MACHINE.
std::u16string InterfaceClassKey(DeviceClass device_class);
// The key of the interface's parameters below HKEY_LOCAL_MACHINE, where the USB printer class
// keeps its "Port Number": below the class key, named by the interface path with '#' for
// every backslash.
std::u16string DeviceParametersKey(const DeviceEntry& entry);

// The listed devices of a class, ordered by name.
std::vector<DeviceEntry> ListDevices(DeviceClass device_class);
// The device whose interface path equals path, letter case aside.
std::optional<DeviceEntry> FindDeviceByPath(const std::u16string& path);

void WriteDeviceEntry(const DeviceEntry& entry);
void RemoveDeviceEntry(const std::string& name);

}  // namespace winplat::devices
