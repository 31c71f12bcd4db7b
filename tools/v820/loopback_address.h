// The addresses the simulated printer of a command may take.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace v820 {

// The four numbers of an IPv4 address as dotted decimal writes it ("127.0.0.1"): each 0-255,
// without a sign or a leading zero; none for any other text (a host name, a fifth part).
inline std::optional<std::array<unsigned, 4>> Ipv4Parts(const std::string& address) {
  std::array<unsigned, 4> parts{};
  size_t at = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && (at >= address.size() || address[at++] != '.')) return std::nullopt;
    const size_t start = at;
    unsigned value = 0;
    while (at < address.size() && at - start < 3 && address[at] >= '0' && address[at] <= '9')
      value = value * 10 + static_cast<unsigned>(address[at++] - '0');
    const size_t digits = at - start;
    if (digits == 0 || value > 255 || (digits > 1 && address[start] == '0')) return std::nullopt;
    parts[i] = value;
  }
  if (at != address.size()) return std::nullopt;
  return parts;
}

// The simulated printer serves only on the machine's own loopback network: 127.X.Y.Z.
inline bool IsLoopback(const std::string& address) {
  const std::optional<std::array<unsigned, 4>> parts = Ipv4Parts(address);
  return parts && (*parts)[0] == 127;
}

// IsLoopback, and the reason on the standard error when it is not.
inline bool ServedAddress(const std::string& address) {
  if (!Ipv4Parts(address)) {
    std::fprintf(stderr,
                 "v820: \"%s\" is no IPv4 address: the simulated printer serves on a loopback "
                 "address, --address 127.X.Y.Z\n",
                 address.c_str());
    return false;
  }
  if (IsLoopback(address)) return true;
  std::fprintf(stderr,
               "v820: the simulated printer serves only on loopback addresses (127.X.Y.Z), "
               "not on %s\n",
               address.c_str());
  return false;
}

}  // namespace v820
