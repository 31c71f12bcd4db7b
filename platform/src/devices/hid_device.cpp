#include "devices/hid_device.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace winplat::devices {
namespace {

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
  if (access & (GENERIC_READ | GENERIC_WRITE | GENERIC_ALL)) {
    fd = ConnectEndpoint(entry->socket);
    // A listed device whose endpoint does not answer has been unplugged.
    if (fd < 0) {
      *error = ERROR_DEVICE_NOT_CONNECTED;
      return nullptr;
    }
  }
  return std::shared_ptr<HidDeviceFile>(new HidDeviceFile(std::move(*entry), access, fd));
}

HidDeviceFile::HidDeviceFile(DeviceEntry entry, DWORD access, int fd)
    : entry_(std::move(entry)), access_(access), fd_(fd) {}

HidDeviceFile::~HidDeviceFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool HidDeviceFile::Allowed(DWORD right) const {
  return (access_ & (right | GENERIC_ALL)) && fd_ >= 0;
}

DWORD HidDeviceFile::WriteReport(const void* data, DWORD length, DWORD* written) {
  *written = 0;
  if (!Allowed(GENERIC_WRITE)) return ERROR_ACCESS_DENIED;
  if (!data || entry_.output_length == 0 || length != entry_.output_length)
    return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(write_mutex_);
  ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
  if (n != static_cast<ssize_t>(length)) return ERROR_DEVICE_NOT_CONNECTED;
  *written = length;
  return ERROR_SUCCESS;
}

DWORD HidDeviceFile::ReadReport(void* buffer, DWORD length, DWORD* read) {
  *read = 0;
  if (!Allowed(GENERIC_READ)) return ERROR_ACCESS_DENIED;
  if (!buffer || entry_.input_length == 0 || length < entry_.input_length)
    return ERROR_INVALID_USER_BUFFER;
  // Every input report is delivered at the report length, whatever the endpoint sent.
  std::memset(buffer, 0, entry_.input_length);
  ssize_t n;
  do {
    n = ::recv(fd_, buffer, entry_.input_length, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return ERROR_DEVICE_NOT_CONNECTED;
  *read = entry_.input_length;
  return ERROR_SUCCESS;
}

namespace {

// A request on an OVERLAPPED completes before the call returns, and says so in the record.
DWORD Complete(DWORD error, DWORD done, OVERLAPPED* overlapped) {
  if (!overlapped) return error;
  overlapped->Internal = error;
  overlapped->InternalHigh = done;
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
  return error;
}

// CreateFileW hands every HID interface path to the device list.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterDevicePath(u"\\\\?\\hid#", [](std::u16string_view path, const OpenRequest& request)
                                         -> std::shared_ptr<FileObject> {
    DWORD error = ERROR_SUCCESS;
    auto device = HidDeviceFile::Open(std::u16string(path), request.access, &error);
    if (!device) SetLastError(error);
    return device;
  });
  return true;
}();

}  // namespace

DWORD HidDeviceFile::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  DWORD error = ReadReport(buffer, size, done);
  return Complete(error, *done, overlapped);
}

DWORD HidDeviceFile::Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  DWORD error = WriteReport(data, size, done);
  return Complete(error, *done, overlapped);
}


}  // namespace winplat::devices
