// The simulated machine's network settings, a text file under the machine root
// ("net/settings", lines key=value): the loopback address a broadcast goes to, the machine's
// own addresses, its host name and the addresses that stay silent to an echo request. Internal to winplat.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace winplat::net {

struct NetSettings {
  std::string host_name = "V820-PC";
  std::vector<uint32_t> local_addresses = {0x7F000001};  // host byte order
  uint32_t broadcast_address = 0;                        // 0: a broadcast reaches nobody
  std::vector<uint32_t> silent_hosts;                    // answer no ICMP echo
};

std::filesystem::path NetSettingsPath();
// The file is read and written through no symbolic link: one reached through a link reads
// as the defaults, and is not written (false).
NetSettings ReadNetSettings();
bool WriteNetSettings(const NetSettings& settings);

// Dotted IPv4 text <-> host-order address; false for anything but four decimal octets.
bool ParseIpv4(const std::string& text, uint32_t* address);
std::string FormatIpv4(uint32_t address);

}  // namespace winplat::net
