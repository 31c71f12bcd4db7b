// Loopback addresses for the servers a test starts: the simulated printer (TCP 9100, UDP 1901),
// listeners and peers of its own, and the addresses where a test expects nobody to answer.
//
// Each address handed out is claimed by a socket bound to it that this process keeps until it
// ends, and its ports 9100 and 1901 were free when it was claimed; so no other test of this
// run, nor of a second run beside it, is given the same one.
#pragma once

#include <string>

namespace winplat::testing {

// A free address 127.x.y.z; throws std::runtime_error when none can be claimed.
std::string FreeLoopbackAddress();

}  // namespace winplat::testing
