// A fresh simulated machine for one test: its own root folder, removed afterwards.
#pragma once

#include <filesystem>

namespace winplat::testing {

class ScopedMachine {
 public:
  ScopedMachine();
  ~ScopedMachine();
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;

  // The machine root ($V820_ROOT of this machine).
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace winplat::testing
