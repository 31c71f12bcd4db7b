#include "winplat_testing/net.h"

#include "net/net_settings.h"

#include <stdexcept>

namespace winplat::testing {
namespace {

uint32_t Parse(const std::string& text) {
  uint32_t address = 0;
  if (!net::ParseIpv4(text, &address)) throw std::invalid_argument("not an IPv4 address: " + text);
  return address;
}

}  // namespace

void SetBroadcastAddress(const std::string& address) {
  net::NetSettings settings = net::ReadNetSettings();
  settings.broadcast_address = Parse(address);
  net::WriteNetSettings(settings);
}

void SetLocalAddresses(const std::vector<std::string>& addresses) {
  net::NetSettings settings = net::ReadNetSettings();
  settings.local_addresses.clear();
  for (const std::string& a : addresses) settings.local_addresses.push_back(Parse(a));
  net::WriteNetSettings(settings);
}

void SetSilentHosts(const std::vector<std::string>& addresses) {
  net::NetSettings settings = net::ReadNetSettings();
  settings.silent_hosts.clear();
  for (const std::string& a : addresses) settings.silent_hosts.push_back(Parse(a));
  net::WriteNetSettings(settings);
}

}  // namespace winplat::testing
