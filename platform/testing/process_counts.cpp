#include "winplat_testing/process.h"

#include <filesystem>
#include <system_error>

namespace winplat::testing {
namespace {

int CountEntries(const char* dir) {
  std::error_code ec;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

}  // namespace

int OpenDescriptorCount() { return CountEntries("/proc/self/fd") - 1; }  // less the listing's own
int ThreadCount() { return CountEntries("/proc/self/task"); }

}  // namespace winplat::testing
