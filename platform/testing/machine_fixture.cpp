#include "winplat_testing/machine.h"

#include "core/machine.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

namespace winplat::testing {
namespace {

// Ends every process still running on the machine at `root` (started with it as V820_ROOT): a
// program that a test started and left does not outlive the machine it ran on.
void EndProcessesOf(const std::filesystem::path& root) {
  const std::string entry = "V820_ROOT=" + root.string();
  std::error_code ec;
  for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(dir.path().filename().c_str()));
    if (pid <= 0 || pid == ::getpid()) continue;
    std::ifstream environment(dir.path() / "environ", std::ios::binary);
    for (std::string variable; std::getline(environment, variable, '\0');) {
      if (variable == entry) {
        std::fprintf(stderr, "winplat_testing: process %d still ran on the machine %s; ended\n",
                     static_cast<int>(pid), root.c_str());
        ::kill(pid, SIGKILL);
        break;
      }
    }
  }
}

}  // namespace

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
  EndProcessesOf(root_);
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace winplat::testing
