// The addresses the simulated printer of a command may take.
#pragma once

#include <cstdio>
#include <string>

namespace v820 {

// The simulated printer serves only on the machine's own loopback network: 127.X.Y.Z.
inline bool IsLoopback(const std::string& address) {
  unsigned parts[4];
  char end = 0;
  if (std::sscanf(address.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &end) != 4)
    return false;
  return parts[0] == 127 && parts[1] <= 255 && parts[2] <= 255 && parts[3] <= 255;
}

// IsLoopback, and the reason on the standard error when it is not.
inline bool ServedAddress(const std::string& address) {
  if (IsLoopback(address)) return true;
  std::fprintf(stderr,
               "v820: the simulated printer serves only on loopback addresses (127.X.Y.Z), "
               "not on %s\n",
               address.c_str());
  return false;
}

}  // namespace v820
