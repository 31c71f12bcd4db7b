#include "kernel/mutex_file.h"

#include "core/machine.h"
#include "core/text.h"

#include <winplat/errors.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace winplat {
namespace {

constexpr off_t kOwnership = 0, kPresence = 1, kGuard = 2;

bool LockRange(int fd, int command, short type, off_t offset) {
  struct flock range{};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = offset;
  range.l_len = 1;
  while (::fcntl(fd, command, &range) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Whether another open file description holds a lock on the byte (this one's do not count).
bool LockedElsewhere(int fd, off_t offset) {
  struct flock range{};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = offset;
  range.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void WriteMark(int fd, char mark) { (void)!::pwrite(fd, &mark, 1, kOwnership); }

char ReadMark(int fd) {
  char mark = '0';
  return ::pread(fd, &mark, 1, kOwnership) == 1 ? mark : '0';
}

// The file name of a mutex name: letters, digits, '-' and '_' as they are, every other UTF-8
// byte as %XX, so no name reaches outside the folder. A long name keeps a prefix and a hash.
std::string FileNameOf(const std::u16string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string utf8 = ToUtf8(name), out;
  for (unsigned char c : utf8) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  constexpr size_t kMaxLength = 200;
  if (out.size() > kMaxLength) {
    uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
    for (unsigned char c : utf8) hash = (hash ^ c) * 0x100000001b3ULL;
    out.resize(kMaxLength - 17);
    out += '~';
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(hash >> shift) & 15];
  }
  return out + ".lock";
}

}  // namespace

MutexFile::Result MutexFile::OpenNamed(const std::u16string& name, Open open, Initial initial) {
  const std::filesystem::path path = MachineDir("kernel/mutex") / FileNameOf(name);
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (open == Open::CreateOrOpen ? O_CREAT : 0);
  int fd = OpenNoLinks(path, flags, 0600);
  if (fd < 0) {
    DWORD error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return {nullptr, false, error};
  }
  std::unique_ptr<MutexFile> file(new MutexFile(fd));

  if (!LockRange(fd, F_OFD_SETLKW, F_WRLCK, kGuard)) return {nullptr, false, ERROR_ACCESS_DENIED};
  Result result;
  result.existed = LockedElsewhere(fd, kPresence);
  if (!result.existed && open == Open::OpenExisting) {
    result.error = ERROR_FILE_NOT_FOUND;
  } else if (!LockRange(fd, F_OFD_SETLK, F_RDLCK, kPresence)) {
    result.error = ERROR_ACCESS_DENIED;
  } else {
    if (!result.existed) {
      // A new mutex: nobody owns it, whatever an ended process left in the file.
      result.owned =
          initial == Initial::Owned && LockRange(fd, F_OFD_SETLK, F_WRLCK, kOwnership);
      WriteMark(fd, result.owned ? '1' : '0');
    }
    result.file = std::move(file);
  }
  LockRange(fd, F_OFD_SETLK, F_UNLCK, kGuard);
  return result;
}

MutexFile::~MutexFile() { ::close(fd_); }

bool MutexFile::TryLock(bool& abandoned) {
  if (!LockRange(fd_, F_OFD_SETLK, F_WRLCK, kOwnership)) return false;
  abandoned = ReadMark(fd_) == '1';
  return true;
}

void MutexFile::MarkOwned() { WriteMark(fd_, '1'); }

void MutexFile::Unlock(Mark mark) {
  if (mark == Mark::Clear) WriteMark(fd_, '0');
  LockRange(fd_, F_OFD_SETLK, F_UNLCK, kOwnership);
}

}  // namespace winplat
