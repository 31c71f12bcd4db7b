// The security descriptors that objects were created with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace winplat::testing {

struct AllowedAccess {
  std::string sid;  // as "S-1-5-18"
  uint32_t mask = 0;
  bool operator==(const AllowedAccess&) const = default;
};

// The allow entries of the access list that the pipe server handle was created with, in order;
// nullopt when it was created without a descriptor, or its descriptor has no access list.
std::optional<std::vector<AllowedAccess>> PipeAllowedAccess(void* pipe);

}  // namespace winplat::testing
