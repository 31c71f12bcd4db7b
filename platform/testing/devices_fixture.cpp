/*
 * Registers simulated devices for tests by writing device entries, and returns each one's
 * interface path in UTF-8. A HID device needs only its entry. A USB printer also gets a port: its
 * number goes into the registry under the device's parameters, then the port of that number is
 * saved with the spooler. Removal goes by the name given in the spec.
 */
#include "winplat_testing/devices.h"

#include "core/text.h"
#include "devices/device_list.h"
#include "spooler/ports.h"

#include <winspool.h>

#include <cstdio>
#include <stdexcept>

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

std::string AddUsbPrinter(const UsbPrinterSpec& spec) {
  devices::DeviceEntry e;
  e.name = spec.name;
  e.device_class = devices::DeviceClass::UsbPrint;
  e.socket = spec.socket;
  e.vendor_id = spec.vendor_id;
  e.product_id = spec.product_id;
  devices::WriteDeviceEntry(e);
  HKEY parameters = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, devices::DeviceParametersKey(e).c_str(), 0, nullptr, 0,
                      KEY_WRITE, nullptr, &parameters, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("no key for the port number");
  // A DWORD copy, so that the REG_DWORD value is four bytes whatever the field's type.
  DWORD number = spec.port_number;
  LSTATUS status = RegSetValueExW(parameters, u"Port Number", 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&number), sizeof number);
  // Closed before the status is checked, so the throw does not leak the key.
  RegCloseKey(parameters);
  if (status != ERROR_SUCCESS) throw std::runtime_error("port number not stored");
  // Pads to three digits but cuts nothing: 7 gives USB007, 1234 gives USB1234. Ten digits still
  // fit, with the terminator.
  char port[16];
  std::snprintf(port, sizeof port, "USB%03u", spec.port_number);
  spooler::SavePort({.name = ToUtf16(port),
                     .monitor = u"USB Monitor",
                     .description = u"Virtual printer port for USB",
                     .type = PORT_TYPE_WRITE | PORT_TYPE_READ});
  return ToUtf8(devices::InterfacePath(e));
}

void RemoveDevice(const std::string& name) {
  devices::RemoveDeviceEntry(name);
}

}  // namespace winplat::testing
