/*
 * Picks or creates the folder a command works in, locks it against other commands and points the
 * process at it through V820_ROOT. CheckRoot and Make share one test, Refusal, so a folder is
 * judged alike before the command starts and when it is taken. Make then creates the folder, locks
 * it and sets the variable, in that order. The lock lasts as long as the descriptor in lock_,
 * which the destructor closes after it has deleted a temporary folder.
 */
#include "machine.h"

#include <fcntl.h>
#include <sys/un.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "command_watch.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

// In the machine's folder; held with a write lock of the whole file while a command runs.
// A process's record lock names the process to another that asks, and ends with it.
constexpr char kLockFile[] = "v820-command.lock";

// A missing folder counts as empty, so new and empty folders pass the same test. One that exists
// but cannot be listed counts as not empty and is refused rather than filled.
bool Empty(const fs::path& folder) {
  std::error_code ec;
  return !fs::exists(folder, ec) || fs::is_empty(folder, ec);
}

// The process that holds the machine's lock; 0 when none does.
pid_t Holder(int fd) {
  // Start 0 with length 0 covers the file to its end whatever its size, so an empty lock file can
  // be locked too. F_GETLK overwrites `lock` with the lock in the way, or sets F_UNLCK when there
  // is none; the caller's own lock is not reported.
  struct flock lock = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0};
  if (::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return 0;
  return lock.l_pid;
}

// Call this only before the process locks the same machine: closing a descriptor of a file drops
// the record locks the process holds on it, even those taken through another descriptor. Opening
// without O_CREAT keeps the question from leaving a lock file behind.
pid_t HolderOf(const fs::path& root) {
  const int fd = ::open((root / kLockFile).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  const pid_t holder = Holder(fd);
  ::close(fd);
  return holder;
}

std::string InUse(const fs::path& root, pid_t holder) {
  return "the machine " + root.string() + " is in use by process " + std::to_string(holder) +
         " (another v820 command): try again once it has ended";
}

std::string NoMachine(const fs::path& root) {
  return "no machine at " + root.string() + ": v820 install --root " + root.string() + " makes one";
}

// Why a named folder cannot be the command's machine; empty when it can.
std::string Refusal(const fs::path& named, Named need) {
  // Tested before the empty case, since a new or empty folder is welcome for the other needs but
  // holds no installed machine.
  if (need == Named::Installed) return IsMachine(named) ? std::string() : NoMachine(named);
  if (Empty(named)) return {};
  const bool machine = IsMachine(named);
  switch (need) {
    case Named::Any:
      if (machine) return {};
      return named.string() +
             " is not empty and holds no machine: --root names a machine's "
             "folder, or a new or empty one for a new machine";
    case Named::Fresh:
      // A machine in use gets the message about its holder, as waiting may help there; a folder
      // that is merely not empty gets the general one.
      if (const pid_t holder = machine ? HolderOf(named) : 0) return InUse(named, holder);
      return named.string() +
             " is not empty: the command makes a fresh machine, in a new or "
             "empty folder" +
             (machine ? " (an installed machine is taken by demo, print, sheet, install and "
                        "logon)"
                      : "");
    case Named::Installed:
      break;
  }
  return {};
}

}  // namespace

fs::path StartedWithMachine() {
  std::ifstream in("/proc/self/environ", std::ios::binary);
  const std::string environment{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  constexpr std::string_view kName = "V820_ROOT=";
  for (size_t at = 0; at < environment.size();) {
    // Entries end with a null character. In "A=1\0V820_ROOT=/m\0" the first entry is 0 to 3, the
    // next starts at 4 and ends at 16, and the path is "/m". The min covers a last entry without
    // its null. An empty value gives an empty path, the same as no variable.
    const size_t end = std::min(environment.find('\0', at), environment.size());
    const std::string_view entry(environment.data() + at, end - at);
    if (entry.starts_with(kName)) return fs::path(entry.substr(kName.size()));
    at = end + 1;
  }
  return {};
}

bool IsMachine(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder / "c/Windows/System32", ec);
}

bool CheckRoot(const fs::path& root, Named need, std::string& error) {
  std::error_code ec;
  // An empty path passes even for Named::Installed, so a command that needs a named machine must
  // test for it itself, as InstallCommand does.
  if (root.empty()) return true;
  if (fs::exists(root, ec) && !fs::is_directory(root, ec)) {
    error = root.string() + " is a file: --root names the folder of a machine";
    return false;
  }
  error = Refusal(root, need);
  return error.empty();
}

CommandMachine::~CommandMachine() {
  if (temporary_) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  if (lock_ >= 0) ::close(lock_);
}

bool CommandMachine::Make(const fs::path& named, Named need, std::string& error) {
  std::error_code ec;
  if (named.empty()) {
    const fs::path& watched = WatchedTemporaryFolder();
    std::string pattern = (fs::temp_directory_path(ec) / "v820-machine-XXXXXX").string();
    // The watched folder is taken only while it is empty or missing; otherwise mkdtemp replaces
    // the six X of the pattern and creates the folder under that name. An error from
    // temp_directory_path is still in `ec` and rules mkdtemp out.
    if (!watched.empty() && Empty(watched)) {
      root_ = watched;
    } else if (!ec && ::mkdtemp(pattern.data()) != nullptr) {
      root_ = pattern;
    } else {
      error = "cannot make a machine folder in the temporary folder";
      return false;
    }
    // Set only once the folder is chosen, so the destructor deletes it even when the lock or
    // setenv below fails.
    temporary_ = true;
  } else {
    if (error = Refusal(named, need); !error.empty()) return false;
    // A machine from the start: a command that fails later leaves one, not a stray folder.
    fs::create_directories(named / "c/Windows/System32", ec);
    if (ec) {
      error = "cannot make the machine folder " + named.string() + ": " + ec.message();
      return false;
    }
    // An absolute path keeps V820_ROOT valid when the working directory changes or a started
    // program has another one.
    root_ = fs::absolute(named, ec);
  }
  if (!Lock(error)) return false;
  if (::setenv("V820_ROOT", root_.c_str(), 1) != 0) {
    error = "cannot point the process at the machine " + root_.string();
    return false;
  }
  return true;
}

bool CommandMachine::Lock(std::string& error) {
  // O_NOFOLLOW makes the open fail when the lock file is a symbolic link. O_CLOEXEC keeps the
  // descriptor out of the programs the command starts.
  lock_ = ::open((root_ / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0) {
    error =
        "cannot open the lock file of the machine " + root_.string() + ": " + std::strerror(errno);
    return false;
  }
  // The holder may let go between the two calls: then the lock is asked for again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct flock lock = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0};
    if (::fcntl(lock_, F_SETLK, &lock) == 0) return true;
    // These two errors mean that another process holds the lock; other errors would not pass with
    // a new attempt.
    if (errno != EAGAIN && errno != EACCES) break;
    if (const pid_t holder = Holder(lock_)) {
      error = InUse(root_, holder);
      return false;
    }
  }
  error = "cannot lock the machine " + root_.string() + ": " + std::strerror(errno);
  return false;
}

void CommandMachine::Remove() {
  if (!temporary_) return;
  std::error_code ec;
  fs::remove_all(root_, ec);
  if (ec)
    std::fprintf(stderr, "v820: the temporary machine %s is left: %s\n", root_.c_str(),
                 ec.message().c_str());
  else
    std::printf("v820: the temporary machine %s is removed (--root DIR keeps one)\n",
                root_.c_str());
  // The destructor then does not delete again, even after a failed removal. The lock's descriptor
  // stays open until the destructor.
  temporary_ = false;
}

std::string UsbSocketOf(const fs::path& root, std::string& error) {
  const std::string socket = (root / "v820-usb.sock").string();
  // One byte is kept for the closing null. On Linux sun_path has 108 bytes, so 107 characters pass
  // and 108 are refused; "/v820-usb.sock" takes 14 of them, which leaves 93 for the folder.
  constexpr size_t kLongest = sizeof(sockaddr_un::sun_path) - 1;
  if (socket.size() <= kLongest) return socket;
  error = "the simulated printer's USB socket " + socket + " is a path of " +
          std::to_string(socket.size()) + " characters, longer than the " +
          std::to_string(kLongest) +
          " a socket takes: give the machine a shorter folder (--root, " +
          "or TMPDIR for a temporary one)";
  return {};
}

std::string PrinterCannotStart(const std::string& address) {
  return "the simulated printer cannot serve on " + address +
         " (TCP port 9100 and UDP port 1901 there may be taken, by another v820 command or "
         "v820-printer): choose another loopback address with --address 127.X.Y.Z";
}

}  // namespace v820
