// with-loopback-address COMMAND [ARG...]: runs the command with every "@ADDRESS@" in its
// arguments replaced by a loopback address of the test allocator, held until the command ends;
// exits with the command's exit code (128 + the signal's number when a signal ended it).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "winplat_testing/addresses.h"

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: with-loopback-address COMMAND [ARG...]\n");
    return 2;
  }
  std::string address;
  try {
    address = winplat::testing::FreeLoopbackAddress();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "with-loopback-address: %s\n", e.what());
    return 2;
  }
  const std::string marker = "@ADDRESS@";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    for (size_t at = arg.find(marker); at != std::string::npos;
         at = arg.find(marker, at + address.size()))
      arg.replace(at, marker.size(), address);
    args.push_back(arg);
  }
  std::vector<char*> child;
  for (std::string& arg : args) child.push_back(arg.data());
  child.push_back(nullptr);
  pid_t pid = 0;
  if (const int error = ::posix_spawnp(&pid, child[0], nullptr, nullptr, child.data(), environ)) {
    std::fprintf(stderr, "with-loopback-address: cannot start %s: %s\n", child[0],
                 std::strerror(error));
    return 127;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("with-loopback-address: waitpid");
      return 2;
    }
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
