#include "winplat_testing/security.h"

#include "pipes/pipe_server.h"

namespace winplat::testing {

std::optional<std::vector<AllowedAccess>> PipeAllowedAccess(void* pipe) {
  std::optional<security::DescriptorRecord> record = pipes::DescriptorOf(pipe);
  if (!record || !record->hasDacl) return std::nullopt;
  std::vector<AllowedAccess> entries;
  for (const security::AllowedEntry& entry : record->allowed)
    entries.push_back({entry.sid, entry.mask});
  return entries;
}

}  // namespace winplat::testing
