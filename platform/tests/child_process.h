// A child process of a test: the program beside the test binary, with pipes to its standard
// input, output and error. Reads and the wait for its end are bounded (real time, far beyond
// what a loaded machine needs), so that a child that hangs fails its test instead of hanging it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace winplat::testing {

class ChildProcess {
 public:
  // Starts `program` (a file name beside the test binary) with `args`; `environment` entries
  // ("NAME=value") are added to the test's own environment, and `unset` names removed from it.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {},
               const std::vector<std::string>& unset = {});
  ~ChildProcess();

  bool Started() const { return pid_ > 0; }

  void WriteLine(const std::string& line);

  // The next line of its standard output, without the newline; "" at its end, or when none
  // comes within the bound.
  std::string ReadLine();

  // All of its standard error, once it has closed it (or what came within the bound).
  std::string ReadError();

  void CloseInput();

  void Kill();

  // Its exit status, or -1 when a signal ended it (also when it had not ended within the
  // bound: it is killed then).
  int Wait();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kPatience{60};

  // True once `fd` has something to read (or its end), false when the deadline passes first.
  static bool Readable(int fd, Clock::time_point deadline);

  pid_t pid_ = -1;
  bool exited_ = false;
  int input_ = -1, output_ = -1, error_ = -1;
};

}  // namespace winplat::testing
