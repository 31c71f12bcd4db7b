// The network settings of the simulated machine.
#pragma once

#include <string>
#include <vector>

namespace winplat::testing {

// The loopback address that a broadcast to 255.255.255.255 reaches.
void SetBroadcastAddress(const std::string& address);
// The machine's own addresses, as gethostbyname of its host name lists them.
void SetLocalAddresses(const std::vector<std::string>& addresses);
// Hosts that do not answer an ICMP echo request.
void SetSilentHosts(const std::vector<std::string>& addresses);

}  // namespace winplat::testing
