/*
 * Implements file handles on regular host files, adding the share modes that the host does not
 * enforce. Open gets a descriptor, refuses anything but a regular file, checks the new open
 * against those in the process-wide ShareTable, and only then truncates. The destructor takes the
 * entry out again, so a file object's lifetime is the span in which its share mode binds others.
 * Reads and writes finish within the call, with or without an OVERLAPPED.
 */
#include "core/machine.h"
#include "files/plain_file.h"

#include "files/host_error.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace winplat {

// Every open of a file in this process that asked for read or write access, by the file's
// identity, so that a new open can be checked against their share modes as Windows does.
struct ShareTable {
  // The methods below do not lock; callers hold this mutex across a check and the change that
  // depends on it.
  std::mutex mutex;
  // The pointers own nothing. They stay valid because a file removes its entry in its destructor.
  std::multimap<PlainFile::Id, const PlainFile*> opens;

  static ShareTable& Get() {
    static ShareTable* table = new ShareTable;  // files may close during static destruction
    return *table;
  }

  // Whether an open with this access and share mode may join the ones already there.
  bool Allows(PlainFile::Id id, bool read, bool write, DWORD share) {
    auto [first, last] = opens.equal_range(id);
    for (auto it = first; it != last; ++it) {
      const PlainFile& other = *it->second;
      // The test runs both ways: the new access against each older share mode, then each older
      // access against the new share mode. If an earlier open shares only reading, a new writer
      // fails on the second condition however much it shares itself.
      if ((read && !(other.share_ & FILE_SHARE_READ)) ||
          (write && !(other.share_ & FILE_SHARE_WRITE)) ||
          (other.canRead_ && !(share & FILE_SHARE_READ)) ||
          (other.canWrite_ && !(share & FILE_SHARE_WRITE)))
        return false;
    }
    return true;
  }

  // Every open must have shared deletion. A file with no entries passes, which includes one opened
  // without read or write access.
  bool AllowsDelete(PlainFile::Id id) {
    auto [first, last] = opens.equal_range(id);
    for (auto it = first; it != last; ++it)
      if (!(it->second->share_ & FILE_SHARE_DELETE)) return false;
    return true;
  }

  void Remove(const PlainFile* file) {
    auto [first, last] = opens.equal_range(file->id_);
    for (auto it = first; it != last; ++it) {
      // One file may have several opens under the same id, so the pointer picks the entry. Erasing
      // invalidates the iterator, hence the immediate return.
      if (it->second == file) {
        opens.erase(it);
        return;
      }
    }
  }
};

namespace {

constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL;

std::shared_ptr<PlainFile> NoFile(DWORD error) {
  SetLastError(error);
  return nullptr;
}

off_t OverlappedOffset(const OVERLAPPED& overlapped) {
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low
  // 0x10 give 0x100000010.
  return static_cast<off_t>((static_cast<uint64_t>(overlapped.OffsetHigh) << 32) |
                            overlapped.Offset);
}

// A request with an OVERLAPPED completes at once: its result is recorded and its event set.
void Complete(OVERLAPPED* overlapped, DWORD error, DWORD done) {
  if (!overlapped) return;
  overlapped->Internal = error;
  overlapped->InternalHigh = done;
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
}

}  // namespace

std::shared_ptr<PlainFile> PlainFile::Open(const std::filesystem::path& host,
                                           const OpenRequest& request) {
  // GENERIC_ALL counts as both reading and writing. An access of 0 gives neither; such an open can
  // still query the file but takes no part in sharing.
  const bool read = request.access & kReadAccess;
  const bool write = request.access & kWriteAccess;
  const DWORD disposition = request.disposition;
  // The range test relies on the dispositions being consecutive values from CREATE_NEW to
  // TRUNCATE_EXISTING.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
      (disposition == TRUNCATE_EXISTING && !write))
    return NoFile(ERROR_INVALID_PARAMETER);

  // Truncation needs a writable descriptor even when the caller asked only to read. The file
  // is opened first and truncated only once the share check has passed.
  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  const bool hostWrite = write || truncates;
  int flags = (hostWrite ? (read ? O_RDWR : O_WRONLY) : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW |
              O_NONBLOCK;  // a FIFO must not block the open; it is refused below
  int fd = -1;
  bool existed = false;
  for (;;) {
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
      fd = OpenNoLinks(host, flags);
      existed = true;
      break;
    }
    // O_EXCL makes the host say whether this call created the file. A separate existence test
    // could be outdated by the time of the open, and `existed` later decides on truncation and the
    // last error.
    fd = OpenNoLinks(host, flags | O_CREAT | O_EXCL, 0666);
    existed = fd < 0 && errno == EEXIST;
    if (!existed || disposition == CREATE_NEW) break;
    fd = OpenNoLinks(host, flags);
    // Deleted between the two opens: try again to create it.
    if (fd >= 0 || errno != ENOENT) break;
  }
  if (fd < 0) return NoFile(Win32FromErrno(errno, host));

  struct stat st;
  // Folders, FIFOs and devices are turned away here. Once the file is known to be regular,
  // O_NONBLOCK has done its work and is cleared.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return NoFile(ERROR_ACCESS_DENIED);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  // From here the object owns the descriptor, so the later error returns close it through the
  // destructor.
  std::shared_ptr<PlainFile> file(new PlainFile(fd, Id{st.st_dev, st.st_ino}, read, write));
  // Set before the entry is published, because other opens read it through the table.
  file->share_ = request.share;
  if (read || write) {
    ShareTable& table = ShareTable::Get();
    // Check and insertion share one lock, so two conflicting opens cannot both pass. On refusal
    // `shared_` is still false, and the destructor does not look for an entry.
    std::lock_guard lock(table.mutex);
    if (!table.Allows(file->id_, read, write, request.share))
      return NoFile(ERROR_SHARING_VIOLATION);
    table.opens.emplace(file->id_, file.get());
    file->shared_ = true;
  }
  // A file just created is already empty and is left alone.
  if (truncates && existed && ::ftruncate(fd, 0) != 0) return NoFile(Win32FromErrno(errno, host));
  // Set after the last step that can fail, so a refused open never deletes the file.
  if (request.flags & FILE_FLAG_DELETE_ON_CLOSE) file->deleteOnClose_ = host;
  // The open succeeds either way; ERROR_ALREADY_EXISTS only tells the caller that the file was
  // there before.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return file;
}

PlainFile::~PlainFile() {
  // The entry goes first, while the members other threads read through the table still exist.
  if (shared_) {
    ShareTable& table = ShareTable::Get();
    std::lock_guard lock(table.mutex);
    table.Remove(this);
  }
  // The host allows removing the name while the descriptor is open; the data lasts until the last
  // descriptor closes.
  if (!deleteOnClose_.empty()) ::unlink(deleteOnClose_.c_str());
  ::close(fd_);
}

DWORD PlainFile::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  *done = 0;
  if (!canRead_) return ERROR_ACCESS_DENIED;
  const off_t start = overlapped ? OverlappedOffset(*overlapped) : -1;
  auto* bytes = static_cast<char*>(buffer);
  DWORD got = 0;
  // The host may return fewer bytes than asked, so the loop goes on until the buffer is full or a
  // read gives 0, the end of the file. A signal just repeats the call.
  while (got < size) {
    ssize_t n = overlapped ? ::pread(fd_, bytes + got, size - got, start + got)
                           : ::read(fd_, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Win32FromErrno(errno, {});
    if (n == 0) break;
    got += static_cast<DWORD>(n);
  }
  *done = got;
  if (!overlapped) return ERROR_SUCCESS;
  // A request with a position moves the file pointer past what it read, as Windows does.
  ::lseek(fd_, start + got, SEEK_SET);
  // Only a positioned request reports the end as an error. In a 10-byte file, 8 bytes from offset
  // 6 give 4 and success, while offset 10 gives ERROR_HANDLE_EOF; without an OVERLAPPED, 0 bytes
  // is a success.
  DWORD error = got == 0 && size > 0 ? ERROR_HANDLE_EOF : ERROR_SUCCESS;
  Complete(overlapped, error, got);
  return error;
}

DWORD PlainFile::Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  *done = 0;
  if (!canWrite_) return ERROR_ACCESS_DENIED;
  const off_t start = overlapped ? OverlappedOffset(*overlapped) : -1;
  const auto* bytes = static_cast<const char*>(data);
  DWORD put = 0;
  // A short write continues with the remainder. If a later round fails, the bytes already written
  // are still reported with the error.
  while (put < size) {
    ssize_t n = overlapped ? ::pwrite(fd_, bytes + put, size - put, start + put)
                           : ::write(fd_, bytes + put, size - put);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *done = put;
      return Win32FromErrno(errno, {});
    }
    put += static_cast<DWORD>(n);
  }
  *done = put;
  if (overlapped) {
    ::lseek(fd_, start + put, SEEK_SET);
    Complete(overlapped, ERROR_SUCCESS, put);
  }
  return ERROR_SUCCESS;
}

DWORD PlainFile::Flush() {
  if (!canWrite_) return ERROR_ACCESS_DENIED;
  return ::fsync(fd_) == 0 ? ERROR_SUCCESS : Win32FromErrno(errno, {});
}

DWORD PlainFile::Seek(LONGLONG distance, DWORD method, ULONGLONG* position) {
  LONGLONG base = 0;
  switch (method) {
    case FILE_BEGIN:
      break;
    case FILE_CURRENT:
      base = ::lseek(fd_, 0, SEEK_CUR);
      break;
    case FILE_END: {
      struct stat st;
      if (::fstat(fd_, &st) != 0) return Win32FromErrno(errno, {});
      base = st.st_size;
      break;
    }
    default:
      return ERROR_INVALID_PARAMETER;
  }
  if (base < 0) return Win32FromErrno(errno, {});
  LONGLONG target = 0;
  // From the end of a 10-byte file, -4 gives 6 and -11 fails. A sum too large for 64 bits gets the
  // same error, and the pointer has not moved yet. A target beyond the end is allowed and does not
  // change the size.
  if (__builtin_add_overflow(base, distance, &target) || target < 0) return ERROR_NEGATIVE_SEEK;
  if (::lseek(fd_, target, SEEK_SET) < 0) return Win32FromErrno(errno, {});
  *position = static_cast<ULONGLONG>(target);
  return ERROR_SUCCESS;
}

DWORD PlainFile::Size(ULONGLONG* size) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return Win32FromErrno(errno, {});
  *size = static_cast<ULONGLONG>(st.st_size);
  return ERROR_SUCCESS;
}

DWORD PlainFile::SetEnd() {
  if (!canWrite_) return ERROR_ACCESS_DENIED;
  // With the pointer at 4, a 10-byte file keeps 4 bytes; with the pointer past the end, the file
  // grows and the gap reads as zeros.
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(fd_, at) != 0) return Win32FromErrno(errno, {});
  return ERROR_SUCCESS;
}

DWORD CheckDeleteSharing(const std::filesystem::path& host) {
  struct stat st;
  // lstat looks at a link itself, not its target. A missing file has no opens to conflict with, so
  // it counts as success here.
  if (::lstat(host.c_str(), &st) != 0) return ERROR_SUCCESS;
  ShareTable& table = ShareTable::Get();
  std::lock_guard lock(table.mutex);
  // The lookup goes by device and inode, so an open made through another hard link to the same
  // file counts too.
  return table.AllowsDelete(PlainFile::Id{st.st_dev, st.st_ino}) ? ERROR_SUCCESS
                                                                 : ERROR_SHARING_VIOLATION;
}

}  // namespace winplat
