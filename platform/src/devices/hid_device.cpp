#include "devices/hid_device.h"

#include "kernel/clock.h"

#include <winplat/errors.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace winplat::devices {
namespace {

constexpr DWORD kGenericRead = 0x80000000;
constexpr DWORD kGenericWrite = 0x40000000;
constexpr DWORD kGenericAll = 0x10000000;

int ConnectEndpoint(const std::string& path) {
  sockaddr_un a{};
  if (path.empty() || path.size() >= sizeof a.sun_path) return -1;
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::shared_ptr<HidDeviceFile> HidDeviceFile::Open(const std::u16string& path, DWORD access,
                                                   DWORD* error) {
  auto entry = FindDeviceByPath(path);
  if (!entry || entry->device_class != DeviceClass::Hid) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  int fd = -1;
  if (access & (kGenericRead | kGenericWrite | kGenericAll)) {
    fd = ConnectEndpoint(entry->socket);
    // A listed device whose endpoint does not answer has been unplugged.
    if (fd < 0) {
      *error = ERROR_DEVICE_NOT_CONNECTED;
      return nullptr;
    }
  }
  int cancel_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (cancel_fd < 0) {
    if (fd >= 0) ::close(fd);
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  return std::shared_ptr<HidDeviceFile>(
      new HidDeviceFile(std::move(*entry), access, fd, cancel_fd));
}

HidDeviceFile::HidDeviceFile(DeviceEntry entry, DWORD access, int fd, int cancel_fd)
    : entry_(std::move(entry)), access_(access), fd_(fd), cancel_fd_(cancel_fd) {}

HidDeviceFile::~HidDeviceFile() {
  if (fd_ >= 0) ::close(fd_);
  ::close(cancel_fd_);
}

bool HidDeviceFile::Allowed(DWORD right, DWORD* error) const {
  if ((access_ & (right | kGenericAll)) && fd_ >= 0) return true;
  *error = ERROR_ACCESS_DENIED;
  return false;
}

bool HidDeviceFile::Write(const void* data, DWORD length, DWORD* written, DWORD* error) {
  *written = 0;
  if (!Allowed(kGenericWrite, error)) return false;
  if (!data || entry_.output_length == 0 || length != entry_.output_length) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  std::lock_guard lock(write_mutex_);
  ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
  if (n != static_cast<ssize_t>(length)) {
    *error = ERROR_DEVICE_NOT_CONNECTED;
    return false;
  }
  *written = length;
  return true;
}

bool HidDeviceFile::Read(void* buffer, DWORD length, DWORD* read, DWORD milliseconds,
                         DWORD* error) {
  *read = 0;
  if (!Allowed(kGenericRead, error)) return false;
  if (!buffer || entry_.input_length == 0 || length < entry_.input_length) {
    *error = ERROR_INVALID_USER_BUFFER;
    return false;
  }
  const auto deadline = clock::Deadline(milliseconds);
  for (;;) {
    int wait = clock::RealMillisecondsUntil(deadline);
    pollfd fds[2] = {{fd_, POLLIN, 0}, {cancel_fd_, POLLIN, 0}};
    int n = ::poll(fds, 2, wait);
    if (n < 0 && errno == EINTR) continue;
    if (fds[1].revents & POLLIN) {
      uint64_t value;
      (void)!::read(cancel_fd_, &value, sizeof value);
      *error = ERROR_OPERATION_ABORTED;
      return false;
    }
    if (n == 0) {
      *error = ERROR_SEM_TIMEOUT;
      return false;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) break;
  }
  // Every input report is delivered at the report length, whatever the endpoint sent.
  std::memset(buffer, 0, entry_.input_length);
  ssize_t n = ::recv(fd_, buffer, entry_.input_length, 0);
  if (n <= 0) {
    *error = ERROR_DEVICE_NOT_CONNECTED;
    return false;
  }
  *read = entry_.input_length;
  return true;
}

void HidDeviceFile::Cancel() {
  uint64_t one = 1;
  (void)!::write(cancel_fd_, &one, sizeof one);
}

}  // namespace winplat::devices
