#include "winplat_testing/machine.h"

#include "core/machine.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace winplat::testing {

ScopedMachine::ScopedMachine() {
  std::string templ = (std::filesystem::temp_directory_path() / "v820-test-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  root_ = templ;
  // Child processes started by the test find the same machine.
  ::setenv("V820_ROOT", root_.c_str(), 1);
  SetMachineRoot(root_);
}

ScopedMachine::~ScopedMachine() {
  SetMachineRoot({});
  ::unsetenv("V820_ROOT");
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace winplat::testing
