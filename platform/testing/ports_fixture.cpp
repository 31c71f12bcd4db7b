#include "winplat_testing/ports.h"

#include "spooler/port_monitors.h"
#include "spooler/ports.h"

#include <cstdio>

namespace winplat::testing {

void AddPort(const PortSpec& spec) {
  spooler::SavePort({.name = spec.name,
                     .monitor = spec.monitor,
                     .description = spec.description,
                     .type = spec.type,
                     .settings = spec.settings});
}

void RemovePort(const std::u16string& name) {
  spooler::RemovePort(name);
}

void AddTcpIpPort(const std::u16string& name, const std::string& address) {
  AddPort({.name = name,
           .monitor = portmon::kTcpIpMonitor,
           .description = portmon::kTcpIpPortDescription,
           .settings = {{portmon::kAddressSetting, address}}});
}

void AddHidPort(const std::u16string& name, uint16_t vendorId, uint16_t productId) {
  char vendor[8], product[8];
  std::snprintf(vendor, sizeof vendor, "%04x", vendorId);
  std::snprintf(product, sizeof product, "%04x", productId);
  AddPort({.name = name,
           .monitor = portmon::kHidMonitor,
           .description = portmon::kHidPortDescription,
           .settings = {{portmon::kVendorSetting, vendor}, {portmon::kProductSetting, product}}});
}

}  // namespace winplat::testing
