#include "winplat_testing/devices.h"

#include "core/text.h"
#include "devices/device_list.h"

namespace winplat::testing {

std::string AddHidDevice(const HidDeviceSpec& spec) {
  devices::DeviceEntry e;
  e.name = spec.name;
  e.device_class = devices::DeviceClass::Hid;
  e.socket = spec.socket;
  e.vendor_id = spec.vendor_id;
  e.product_id = spec.product_id;
  e.version = spec.version;
  e.input_length = spec.input_length;
  e.output_length = spec.output_length;
  e.feature_length = spec.feature_length;
  e.usage_min = spec.usage_min;
  e.usage_max = spec.usage_max;
  e.button_caps = spec.button_caps;
  devices::WriteDeviceEntry(e);
  return ToUtf8(devices::InterfacePath(e));
}

void RemoveDevice(const std::string& name) { devices::RemoveDeviceEntry(name); }

}  // namespace winplat::testing
