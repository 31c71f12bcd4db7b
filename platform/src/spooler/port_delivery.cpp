// The spooler's delivery of a finished job to its port.
#include "spooler/port_delivery.h"

#include <windows.h>

#include "core/fd.h"
#include "core/machine.h"
#include "core/text.h"
#include "devices/device_list.h"
#include "kernel/clock.h"
#include "net/net_settings.h"
#include "spooler/port_monitors.h"
#include "spooler/ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace winplat::spooler {
namespace {

// Carries a finished job's spooled file to the device behind its port and reports the outcome as a
// Delivery. DeliverToPort picks the route: a USBnnn name leads to the USB printer with that
// number, a port of the TCP/IP monitor to a network connection, and other ports come back as not
// attempted. Both routes read the file through ForEachChunk, which stops at the first error. The
// USB route goes by the result of each write; the TCP route must connect, send and then see an
// orderly close, each step with its own time limit.
constexpr uint16_t kRawPrintPort = 9100;
constexpr size_t kChunkBytes = 64 * 1024;
// Simulated milliseconds: to connect, to get any further byte taken, and for the printer to
// close the link once it has read the last byte.
constexpr DWORD kConnectTimeoutMs = 5000;
// Runs anew for each wait in SendAll, so it limits a standstill and not the length of the whole
// transfer.
constexpr DWORD kStallTimeoutMs = 30000;
constexpr DWORD kCloseTimeoutMs = 10000;

// Marks the delivery as attempted even if no byte was sent, which sets it apart from a port that
// nothing delivers through.
Delivery Failed(DWORD error, const std::string& why) {
  return {.attempted = true, .error = error, .failure = ToUtf16(why)};
}

// Hands the spooled file to `write` chunk by chunk; the first error ends it.
template <class Write>
DWORD ForEachChunk(const std::filesystem::path& data, Write write) {
  Fd in(OpenNoLinks(data, O_RDONLY));
  if (!in) return ERROR_CANTREAD;
  // One buffer serves all chunks, so `write` must be done with the bytes when it returns. A file
  // of 150000 bytes typically arrives as 65536, 65536 and 18928; an empty one never calls `write`
  // and still succeeds.
  std::vector<char> chunk(kChunkBytes);
  for (;;) {
    const ssize_t n = ::read(in.Get(), chunk.data(), chunk.size());
    if (n == 0) return ERROR_SUCCESS;
    if (n < 0) {
      // A signal interrupted the read before any data came; nothing is lost by asking again.
      if (errno == EINTR) continue;
      return ERROR_CANTREAD;
    }
    const DWORD error = write(chunk.data(), static_cast<size_t>(n));
    if (error != ERROR_SUCCESS) return error;
  }
}

// nnn of a port named USBnnn.
std::optional<DWORD> UsbPortNumber(std::u16string_view port) {
  constexpr std::u16string_view kPrefix = u"USB";
  // At most 8 characters leaves up to five digits, so the number cannot overflow. A bare "USB" has
  // no number and is refused.
  if (!port.starts_with(kPrefix) || port.size() == kPrefix.size() || port.size() > 8)
    return std::nullopt;
  DWORD number = 0;
  for (char16_t c : port.substr(kPrefix.size())) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // "USB012" goes 0, 1, 12. Leading zeros vanish, so USB1 and USB001 mean the same device.
    number = number * 10 + static_cast<DWORD>(c - u'0');
  }
  return number;
}

// Gives nothing when the key or the value is missing or the value is no DWORD.
std::optional<DWORD> DevicePortNumber(const devices::DeviceEntry& device) {
  HKEY parameters = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, devices::DeviceParametersKey(device).c_str(), 0, KEY_READ,
                    &parameters) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD number = 0, type = 0, size = sizeof number;
  const LSTATUS status = RegQueryValueExW(parameters, u"Port Number", nullptr, &type,
                                          reinterpret_cast<BYTE*>(&number), &size);
  // Closed before the status is judged, so that no return below leaves the key open.
  RegCloseKey(parameters);
  if (status != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return number;
}

// The first device with the number settles the result: if it fails to open or to write, no further
// device is tried.
Delivery WriteToUsbPrinter(DWORD portNumber, const std::filesystem::path& data) {
  for (const devices::DeviceEntry& device : devices::ListDevices(devices::DeviceClass::UsbPrint)) {
    // A device without a number compares unequal to every number and is passed over.
    if (DevicePortNumber(device) != portNumber) continue;
    // Share mode 0 asks for the device exclusively, to keep other writers out of the middle of the
    // job.
    HANDLE file = CreateFileW(devices::InterfacePath(device).c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return Failed(GetLastError(), "the USB printer " + device.name + " does not answer");
    const DWORD error = ForEachChunk(data, [file](const char* bytes, size_t count) -> DWORD {
      DWORD done = 0;
      if (!WriteFile(file, bytes, static_cast<DWORD>(count), &done, nullptr)) return GetLastError();
      // A write that succeeds but takes fewer bytes is an error too, as the rest of the chunk
      // would be missing from the print.
      return done == count ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    });
    CloseHandle(file);
    if (error != ERROR_SUCCESS)
      return Failed(error, "writing to the USB printer " + device.name + " failed");
    return {.attempted = true, .error = ERROR_SUCCESS};
  }
  return Failed(ERROR_DEVICE_NOT_CONNECTED,
                "no USB printer with port number " + std::to_string(portNumber) + " is connected");
}

// Whether the socket became ready for `events` (or failed) before the deadline.
bool WaitFor(int fd, short events, clock::RealClock::time_point deadline) {
  pollfd entry = {.fd = fd, .events = events, .revents = 0};
  for (;;) {
    // The time left is worked out on each pass, so repeated signals cannot stretch the wait.
    const int ready = ::poll(&entry, 1, clock::RealMillisecondsUntil(deadline));
    // An error or hang-up on the socket also counts as ready; the caller learns of it from its
    // next socket call.
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
  }
}

DWORD ConnectError(int error) {
  return error == ECONNREFUSED ? ERROR_CONNECTION_REFUSED : ERROR_NETWORK_UNREACHABLE;
}

// The socket is non-blocking, so connect usually just starts the attempt and the wait below brings
// the time limit.
DWORD Connect(int fd, uint32_t address) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(kRawPrintPort);
  peer.sin_addr.s_addr = htonl(address);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
    return ERROR_SUCCESS;
  if (errno != EINPROGRESS) return ConnectError(errno);
  if (!WaitFor(fd, POLLOUT, clock::Deadline(kConnectTimeoutMs))) return ERROR_SEM_TIMEOUT;
  int error = 0;
  socklen_t length = sizeof error;
  // Becoming writable only means the attempt is over. SO_ERROR tells whether it succeeded.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = errno;
  return error == 0 ? ERROR_SUCCESS : ConnectError(error);
}

// Sends may take only part of the bytes, so the loop moves on by what was taken until none are
// left.
DWORD SendAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    if (!WaitFor(fd, POLLOUT, clock::Deadline(kStallTimeoutMs))) return ERROR_SEM_TIMEOUT;
    // MSG_NOSIGNAL turns a link closed by the printer into an error code; otherwise SIGPIPE could
    // end the process.
    const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return ERROR_WRITE_FAULT;
    }
    bytes += sent;
    count -= static_cast<size_t>(sent);
  }
  return ERROR_SUCCESS;
}

// Ends the sending side and reads whatever the printer answers until it closes the link. Only
// an orderly close tells that the printer took every byte: a printer that closes with bytes
// unread resets the link instead.
DWORD AwaitClose(int fd) {
  if (::shutdown(fd, SHUT_WR) < 0) return ERROR_WRITE_FAULT;
  // One deadline for the whole exchange: a printer that keeps answering without closing still runs
  // into it.
  const auto deadline = clock::Deadline(kCloseTimeoutMs);
  char answer[512];
  while (WaitFor(fd, POLLIN, deadline)) {
    // The answer is read only to reach the end of the stream; each read overwrites the last.
    const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
    if (n == 0) return ERROR_SUCCESS;
    if (n < 0 && errno != EAGAIN && errno != EINTR) return ERROR_WRITE_FAULT;
  }
  return ERROR_SEM_TIMEOUT;
}

Delivery SendToTcpPrinter(const std::string& addressText, const std::filesystem::path& data) {
  const std::string where = addressText + ":" + std::to_string(kRawPrintPort);
  uint32_t address = 0;
  if (!net::ParseIpv4(addressText, &address))
    return Failed(ERROR_BAD_NETPATH, "the port names no IPv4 address: \"" + addressText + "\"");
  if (address >> 24 != 127)
    return Failed(ERROR_NETWORK_UNREACHABLE, where + " is outside the machine's loopback network");
  Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.Get() < 0) return Failed(ERROR_NETWORK_UNREACHABLE, "no socket for " + where);
  DWORD error = Connect(socket.Get(), address);
  if (error != ERROR_SUCCESS) return Failed(error, "no printer answers at " + where);
  error = ForEachChunk(data, [&socket](const char* bytes, size_t count) {
    return SendAll(socket.Get(), bytes, count);
  });
  if (error != ERROR_SUCCESS) return Failed(error, "sending to " + where + " failed");
  error = AwaitClose(socket.Get());
  if (error == ERROR_SEM_TIMEOUT)
    return Failed(error, "the printer at " + where + " did not close the link after the job");
  if (error != ERROR_SUCCESS)
    return Failed(error, "the printer at " + where + " closed the link before it took the job");
  return {.attempted = true, .error = ERROR_SUCCESS};
}

}  // namespace

Delivery DeliverToPort(std::u16string_view port, const std::filesystem::path& data) {
  // The name is tried as a USB port first, so a match never consults the port store.
  if (const std::optional<DWORD> number = UsbPortNumber(port))
    return WriteToUsbPrinter(*number, data);
  const std::optional<PortEntry> entry = LoadPort(port);
  // An unknown port or another monitor's port yields the default Delivery, with attempted false.
  if (!entry || entry->monitor != portmon::kTcpIpMonitor) return {};
  const auto address = entry->settings.find(portmon::kAddressSetting);
  // A port without an address setting passes on empty text, and the outcome is left to the parsing
  // there.
  return SendToTcpPrinter(address == entry->settings.end() ? std::string() : address->second, data);
}

}  // namespace winplat::spooler
