/*
 * Chooses and checks the machine's root folder, then opens folders and files below it without
 * following symbolic links. The root is kept under a mutex until SetMachineRoot replaces it.
 * MachineDir walks one component at a time and checks each through its open descriptor; the
 * whole-file helpers go through OpenNoLinks. An unusable folder ends the process, while a file
 * that cannot be opened is reported to the caller.
 */
#include "core/machine.h"

#include "core/fd.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

namespace winplat {
namespace {

// Held through the first choice and preparation of g_root too, so two threads do not both set it
// up. An empty g_root means none is chosen yet.
std::mutex g_root_mutex;
std::filesystem::path g_root;

std::filesystem::path RootFromEnvironment() {
  // An empty variable counts as unset, here and for HOME; with neither set the root is
  // /tmp/.local/state/v820.
  if (const char* env = std::getenv("V820_ROOT"); env && *env) return env;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local/state/v820";
}

[[noreturn]] void Refuse(const std::filesystem::path& dir, const std::string& why) {
  std::fprintf(stderr, "v820: refusing the machine folder %s: %s\n", dir.c_str(), why.c_str());
  std::exit(2);
}

// Why a folder of the machine may not be used; empty when it may. One just made is ours.
std::string Unsafe(int fd) {
  struct stat st;
  // Checks the open descriptor, not the path, so the folder checked is the one then used even if
  // its name is changed meanwhile.
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != ::geteuid())
    return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  // The user's own group may have been let in by a umask of 002; another group may not.
  if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid())) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("other users may write to it (mode ") + mode + ")";
  }
  // A folder of mode 0755, or 0775 with the user's own group, gets a chmod to 0700 here instead of
  // being refused.
  if (st.st_mode & 077) ::fchmod(fd, 0700);
  return {};
}

// Opens (making it 0700 when missing) the folder `name` in `parent` without following a link.
int OpenPrivateDir(int parent, const char* name, const std::filesystem::path& shown) {
  // EEXIST is no failure: an earlier run or another process may have made the folder, and the open
  // and check below decide about it.
  if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) Refuse(shown, std::strerror(errno));
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    Refuse(shown, errno == ELOOP || errno == ENOTDIR ? "it is a symbolic link or no folder"
                                                      : std::strerror(errno));
  if (const std::string why = Unsafe(fd); !why.empty()) Refuse(shown, why);
  return fd;
}

// The root: its parents are made as the user's umask has it; the root itself is checked.
void PrepareRoot(const std::filesystem::path& root) {
  std::error_code ec;
  // An error here is not looked at, because the mkdir below then fails too and gives the reason.
  if (root.has_parent_path()) std::filesystem::create_directories(root.parent_path(), ec);
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) Refuse(root, std::strerror(errno));
  // Without O_NOFOLLOW the root itself may be a link; the folder it leads to is the one checked.
  Fd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) Refuse(root, std::strerror(errno));
  if (const std::string why = Unsafe(fd.Get()); !why.empty()) Refuse(root, why);
}

// The path of `host` below `root`, empty when it does not lie below it.
std::filesystem::path BelowRoot(const std::filesystem::path& host,
                                const std::filesystem::path& root) {
  const std::filesystem::path relative =
      host.lexically_normal().lexically_relative(root.lexically_normal());
  // Works on the text alone. With root /m, /m/a/b gives a/b, while /x/a gives ../x/a and counts as
  // outside.
  if (relative.empty() || *relative.begin() == "..") return {};
  return relative;
}

int OpenBeneath(int rootFd, const std::filesystem::path& relative, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags) | O_CLOEXEC;
  // openat2 fails with EINVAL for a nonzero mode when nothing can be created, where openat would
  // ignore it.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  // No openat2: the same walk by hand, one component at a time.
  Fd dir(::dup(rootFd));
  // For a/b/c the loop opens a, then b, closing each parent as dir is reassigned; c is left for
  // the final open with the caller's flags.
  auto part = relative.begin();
  for (auto next = std::next(part); next != relative.end(); part = next++) {
    if (*part == "..") {
      errno = EACCES;
      return -1;
    }
    Fd child(::openat(dir.Get(), part->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child) return -1;
    dir = std::move(child);
  }
  return ::openat(dir.Get(), part->c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace

std::filesystem::path MachineRoot() {
  std::lock_guard lock(g_root_mutex);
  if (g_root.empty()) {
    g_root = RootFromEnvironment();
    PrepareRoot(g_root);
  }
  return g_root;
}

std::filesystem::path MachineDir(const std::filesystem::path& relative) {
  const std::filesystem::path root = MachineRoot();
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) Refuse(root, std::strerror(errno));
  std::filesystem::path shown = root;
  for (const std::filesystem::path& part : relative.lexically_normal()) {
    if (part.empty() || part == ".") continue;
    // Normalising has already turned a/../b into b, so a ".." still here leads above the root.
    if (part == "..") Refuse(root / relative, "it leaves the machine");
    shown /= part;
    dir = Fd(OpenPrivateDir(dir.Get(), part.c_str(), shown));
  }
  return root / relative;
}

void SetMachineRoot(const std::filesystem::path& root) {
  std::lock_guard lock(g_root_mutex);
  g_root = root;
  // An empty path is only stored; the next MachineRoot call reads the environment again and
  // prepares what it finds.
  if (!g_root.empty()) PrepareRoot(g_root);
}

int OpenNoLinks(const std::filesystem::path& host, int flags, mode_t mode) {
  const std::filesystem::path root = MachineRoot();
  const std::filesystem::path relative = BelowRoot(host, root);
  if (relative.empty()) return ::open(host.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  Fd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd) return -1;
  return OpenBeneath(rootFd.Get(), relative, flags, mode);
}

bool ReadFileNoLinks(const std::filesystem::path& host, std::string* bytes) {
  Fd fd(OpenNoLinks(host, O_RDONLY));
  if (!fd) return false;
  // Cleared only after the open succeeded: a failed open leaves the caller's string as it was, a
  // later read error leaves the part read so far.
  bytes->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

bool WriteFileNoLinks(const std::filesystem::path& host, const std::string& bytes) {
  Fd fd(OpenNoLinks(host, O_WRONLY | O_CREAT | O_TRUNC, 0600));
  if (!fd) return false;
  size_t done = 0;
  // A write may take only part of the bytes, so the loop goes on from done.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace winplat
