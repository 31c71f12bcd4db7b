/*
 * Starts a program with pipes on its three standard streams and lets a test talk to it and wait
 * for its end. The constructor spawns the child and keeps the parent's pipe ends. Reads poll
 * against a deadline before they touch a pipe, and Wait polls for the end and kills the child when
 * the time is up. Wait also sets exited_, so the destructor does not kill or reap a pid a second
 * time.
 */
#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace winplat::testing {
namespace {

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn is done; the
// closing null ends the array, as exec expects.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment,
                           const std::vector<std::string>& unset) {
  // The link names the running test binary, so the current directory does not matter.
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                               program;
  std::vector<std::string> argv{path.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    bool drop = false;
    // The "=" makes whole names match: unset "PATH" drops "PATH=/bin" but keeps "PATHEXT=x".
    for (const std::string& name : unset) drop |= text.starts_with(name + "=");
    if (!drop) envp.push_back(text);
  }
  envp.insert(envp.end(), environment.begin(), environment.end());

  int in[2], out[2], err[2];
  // O_CLOEXEC closes these descriptors in the child, while the copies made by dup2 at 0, 1 and 2
  // stay open. Otherwise the child would hold in[1] itself and never see the end of its input.
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> argPointers = Pointers(argv), envPointers = Pointers(envp);
  if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argPointers.data(),
                  envPointers.data()) != 0)
    pid_ = -1;
  // The child's ends are closed here as well: while the parent held out[1] or err[1], its reads
  // would never reach the end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = in[1];
  output_ = out[0];
  error_ = err[0];
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  ::close(output_);
  ::close(error_);
}

void ChildProcess::WriteLine(const std::string& line) {
  std::string text = line + "\n";
  (void)!::write(input_, text.data(), text.size());
}

std::string ChildProcess::ReadLine() {
  // One deadline for the whole line, so a child that writes byte by byte cannot extend it.
  const auto deadline = Clock::now() + kPatience;
  std::string line;
  // Read singly so that nothing after the newline is taken from the next call.
  char c;
  while (Readable(output_, deadline) && ::read(output_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

std::string ChildProcess::ReadError() {
  const auto deadline = Clock::now() + kPatience;
  std::string text;
  char buffer[256];
  for (ssize_t n; Readable(error_, deadline) && (n = ::read(error_, buffer, sizeof buffer)) > 0;)
    text.append(buffer, n);
  return text;
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  // Keeps the destructor from closing a descriptor number that may be in use again.
  input_ = -1;
}

void ChildProcess::Kill() {
  ::kill(pid_, SIGKILL);
  Wait();
}

int ChildProcess::Wait() {
  int status = 0;
  const auto deadline = Clock::now() + kPatience;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
    ::usleep(1000);
  if (ended == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  exited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ChildProcess::Readable(int fd, Clock::time_point deadline) {
  for (;;) {
    // Recomputed on each pass, so a signal that interrupts poll does not start the wait afresh.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace winplat::testing
