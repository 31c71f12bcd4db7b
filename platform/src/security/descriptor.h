// What a security descriptor says, read back from its documented layout. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::security {

struct AllowedEntry {
  std::string sid;  // as "S-1-5-18"
  DWORD mask = 0;
};

struct DescriptorRecord {
  // False: no access list or a null one, which admits everyone.
  bool hasDacl = false;
  std::vector<AllowedEntry> allowed;  // the allow entries in order; others are skipped
};

// The record of an initialised absolute descriptor, or nullopt when it is not one or its
// parts are malformed.
std::optional<DescriptorRecord> ReadDescriptor(const void* descriptor);

}  // namespace winplat::security
