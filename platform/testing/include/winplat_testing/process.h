// What the test process holds, to check that nothing is left behind.
#pragma once

namespace winplat::testing {

int OpenDescriptorCount();

// While it lives, the process can open no new descriptor beyond the standard streams, so
// that every call that needs one fails as on a process that has used up its handles.
class ScopedNoNewDescriptors {
 public:
  ScopedNoNewDescriptors();
  ~ScopedNoNewDescriptors();
  ScopedNoNewDescriptors(const ScopedNoNewDescriptors&) = delete;
  ScopedNoNewDescriptors& operator=(const ScopedNoNewDescriptors&) = delete;

 private:
  unsigned long long saved_ = 0;
};
int ThreadCount();

}  // namespace winplat::testing
