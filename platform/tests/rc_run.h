// Runs rc on one script in a folder of its own and hands back its exit and what it said.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <winplat_testing/built_files.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace rc_test {

struct Result {
  int status = -1;  // the exit code; -1 when rc did not exit (a signal)
  std::string output;
};

inline Result Compile(const std::string& script) {
  char folder[] = "/tmp/rc_test_XXXXXX";
  if (!::mkdtemp(folder)) return {};
  const std::string dir = folder;
  std::ofstream(dir + "/bad.rc") << script;
  // Run directly: a shell between would turn a signal into an exit code.
  const std::string command = "exec " + winplat::testing::BuiltFile(V820_RC_TOOL) + " --cpp " +
                              V820_RC_CC + " --out-dir " + dir + " " + dir + "/bad.rc 2>&1";
  Result result;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::system(("rm -rf " + dir).c_str());
  // The folder differs from run to run: report the script by its name.
  for (size_t at; (at = result.output.find(dir + "/")) != std::string::npos;)
    result.output.erase(at, dir.size() + 1);
  return result;
}

}  // namespace rc_test
