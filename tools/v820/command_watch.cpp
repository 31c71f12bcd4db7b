#include "command_watch.h"

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace v820 {
namespace {

fs::path g_temporary;

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::string SignalName(int signal) {
  const char* name = ::sigabbrev_np(signal);
  return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

// The processes whose parent is this process.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  const pid_t self = ::getpid();
  std::error_code ec;
  for (fs::directory_iterator at("/proc", ec), end; !ec && at != end; at.increment(ec)) {
    const std::string name = at->path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream in(at->path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (name) state parent ...": the name may hold blanks and parentheses.
    const size_t close = stat.rfind(')');
    char state = 0;
    long parent = 0;
    if (close != std::string::npos &&
        std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
      children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

// Ends every process the command left: as a process ends its children become this process's
// (it is their subreaper), and are ended in turn, until none is left.
void EndDescendants() {
  for (;;) {
    for (const pid_t child : Children()) ::kill(child, SIGKILL);
    if (::waitpid(-1, nullptr, 0) < 0 && errno == ECHILD) return;
  }
}

// Removes the temporary machine's folder; whether the command had made a machine in it.
bool RemoveTemporary() {
  if (g_temporary.empty()) return false;
  std::error_code ec;
  const bool used = fs::exists(g_temporary, ec) && !fs::is_empty(g_temporary, ec);
  fs::remove_all(g_temporary, ec);
  return used;
}

void Say(const std::string& line) {
  const std::string text = "v820: " + line + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

int Interrupted(int signal) {
  EndDescendants();
  const fs::path temporary = g_temporary;
  const bool used = RemoveTemporary();
  std::string what;
  if (signal == SIGPIPE)
    what = "the standard output was closed (SIGPIPE)";
  else if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP)
    what = "interrupted by " + SignalName(signal);
  else
    what = "the command ended by " + SignalName(signal);
  what += "; the programs it started have ended";
  if (used) what += ", its temporary machine " + temporary.string() + " is removed";
  Say(what);
  return 128 + signal;
}

}  // namespace

const fs::path& WatchedTemporaryFolder() {
  return g_temporary;
}

std::optional<int> WatchCommand() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "v820-machine-XXXXXX").string();
  if (!ec && ::mkdtemp(pattern.data()) != nullptr) g_temporary = pattern;

  sigset_t watched, before;
  sigemptyset(&watched);
  for (const int signal : kInterruptions) sigaddset(&watched, signal);
  sigaddset(&watched, SIGCHLD);
  // Blocked before the fork: a signal that comes meanwhile waits for the watcher's read, and
  // for the command's process until it takes the mask it had.
  ::sigprocmask(SIG_BLOCK, &watched, &before);
  const pid_t watcher = ::getpid();
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t command = ::fork();
  if (command == 0) {
    // The command does not outlive its watcher.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != watcher) ::_exit(128 + SIGKILL);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return std::nullopt;
  }
  const int signals = command > 0 ? ::signalfd(-1, &watched, SFD_CLOEXEC) : -1;
  if (signals < 0) {
    if (command > 0) {
      ::kill(command, SIGKILL);
      ::waitpid(command, nullptr, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    RemoveTemporary();
    g_temporary.clear();
    return std::nullopt;
  }

  auto interrupt = [command](int signal) {
    ::kill(command, SIGKILL);
    ::waitpid(command, nullptr, 0);
    return Interrupted(signal);
  };
  // The standard output is watched for its reader going: a pipe's writer sees POLLERR, a
  // socket's POLLHUP, whether or not the command writes at that moment.
  pollfd events[] = {{.fd = signals, .events = POLLIN, .revents = 0},
                     {.fd = STDOUT_FILENO, .events = 0, .revents = 0}};
  for (;;) {
    if (::poll(events, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return interrupt(SIGKILL);
    }
    if (events[0].revents & POLLIN) {
      signalfd_siginfo info{};
      if (::read(signals, &info, sizeof info) != sizeof info) continue;
      if (info.ssi_signo != SIGCHLD) return interrupt(static_cast<int>(info.ssi_signo));
      int status = 0;
      if (::waitpid(command, &status, WNOHANG) != command) continue;
      if (WIFSIGNALED(status)) return Interrupted(WTERMSIG(status));
      RemoveTemporary();
      return WEXITSTATUS(status);
    }
    if (events[1].revents & POLLNVAL) {
      events[1].fd = -1;
    } else if (events[1].revents & (POLLERR | POLLHUP)) {
      return interrupt(SIGPIPE);
    }
  }
}

}  // namespace v820
