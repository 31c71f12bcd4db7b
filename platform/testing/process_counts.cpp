#include "winplat_testing/process.h"

#include <sys/resource.h>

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

ScopedNoNewDescriptors::ScopedNoNewDescriptors() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  saved_ = limit.rlim_cur;
  limit.rlim_cur = 3;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

ScopedNoNewDescriptors::~ScopedNoNewDescriptors() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(saved_);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace winplat::testing
