// The Windows form of the test API's machine: a test runs on the machine it is on (under Wine,
// the build's own prefix) with a temporary folder of its own, removed after it.
#pragma once

#include <filesystem>

namespace winplat::testing {

// A private folder under the user's temporary folder, made the process's TMP and TEMP while
// the object lives, so that the files a test makes through GetTempPathW stay apart.
class ScopedMachine {
 public:
  ScopedMachine();
  ~ScopedMachine();
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;

  // The test's folder.
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::wstring oldTmp_;
  std::wstring oldTemp_;
};

}  // namespace winplat::testing
