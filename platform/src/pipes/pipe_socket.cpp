/*
 * Maps a Windows pipe path to a Unix socket and opens the way to it. PipeNameOf checks the path
 * and folds its name, and FilesOf hashes that folded name into a socket and a lock path, so
 * spellings that fold alike meet at the same files. A socket from NewSocket then goes to BindTo or
 * ConnectTo, which share AtFolder and differ only in the system call.
 */
#include "pipes/pipe_socket.h"

#include "core/machine.h"
#include "files/no_case.h"
#include "pipes/handshake.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace winplat::pipes {
namespace {

bool IsSlash(char16_t c) {
  return c == u'\\' || c == u'/';
}

// Reaches the folder through /proc/self/fd, which keeps the socket address short.
template <class Call>
int AtFolder(int fd, const std::filesystem::path& file, Call call) {
  // The address names this descriptor by number, so it must stay open until the call has returned.
  Fd folder(::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return errno;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  int n = std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s",
                        folder.Get(), file.filename().c_str());
  // snprintf returns the length it wanted; at or above the buffer size the name was cut and would
  // address another file.
  if (n < 0 || static_cast<size_t>(n) >= sizeof address.sun_path) return ENAMETOOLONG;
  return call(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
}

}  // namespace

std::optional<std::u16string> PipeNameOf(std::u16string_view path) {
  constexpr std::u16string_view kPrefix = u"\\\\.\\PIPE\\";
  // Refusing a bare prefix leaves at least one unit for the name and keeps path[i] in range below.
  if (path.size() <= kPrefix.size() || path.size() > kMaxPipePath) return std::nullopt;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    char16_t c = path[i];
    if (IsSlash(kPrefix[i]) ? !IsSlash(c) : FoldUpper(c) != kPrefix[i]) return std::nullopt;
  }
  return FoldedCopy(path.substr(kPrefix.size()));
}

PipeFiles FilesOf(const std::u16string& name) {
  // A hash keeps every name a short, harmless file name; the hello carries the name itself,
  // so a collision is refused rather than served.
  uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a over the UTF-16 units
  for (char16_t c : name) {
    // Low byte first, then the high byte, so units that differ only in the high byte also change
    // the hash.
    hash = (hash ^ (c & 0xFF)) * 0x100000001b3ULL;
    hash = (hash ^ (c >> 8)) * 0x100000001b3ULL;
  }
  char stem[17];
  std::snprintf(stem, sizeof stem, "%016llx", static_cast<unsigned long long>(hash));
  std::filesystem::path folder = MachineDir("pipes");
  return {folder / (std::string(stem) + ".sock"), folder / (std::string(stem) + ".lock")};
}

Fd NewSocket() {
  return Fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
}

int BindTo(int fd, const std::filesystem::path& file) {
  return AtFolder(fd, file, ::bind);
}

int ConnectTo(int fd, const std::filesystem::path& file) {
  return AtFolder(fd, file, ::connect);
}

bool WaitReadable(int fd, int milliseconds) {
  pollfd entry{fd, POLLIN, 0};
  int n;
  do {
    n = ::poll(&entry, 1, milliseconds);
  } while (n < 0 && errno == EINTR);
  // A hang-up or error also counts as an event, so true means a read will not block, not that a
  // packet is there.
  return n > 0;
}

}  // namespace winplat::pipes
