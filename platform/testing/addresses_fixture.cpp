#include "winplat_testing/addresses.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>

namespace winplat::testing {
namespace {

// Every allocator on the machine claims an address by binding this UDP port on it, which no
// server of the package uses and which lies below the ephemeral range.
constexpr uint16_t kClaimPort = 9199;
// The ports the simulated printer serves; a claimed address has both free.
constexpr uint16_t kPrinterTcpPort = 9100;
constexpr uint16_t kPrinterUdpPort = 1901;

// 127.128.0.0/9 but for its first and last address in each /24: far from the fixed addresses
// that other loopback users tend to take.
constexpr uint32_t kFirst = 0x7F800000;
constexpr uint32_t kCount = 0x007F0000;

sockaddr_in At(uint32_t address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  return a;
}

// A socket bound to the address and port, or -1 (errno says why).
int Bind(int type, uint32_t address, uint16_t port, bool reuse) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in a = At(address, port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) < 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// True when a server could bind the port now. TCP as the printer binds it (a connection of an
// earlier server in TIME_WAIT does not count); UDP without reuse, so that any holder counts.
bool PortFree(int type, uint32_t address, uint16_t port) {
  const int fd = Bind(type, address, port, type == SOCK_STREAM);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

struct Allocator {
  std::mutex mutex;
  uint32_t next = std::random_device{}() % kCount;

  // Claims the next address that nobody holds; the claim's socket stays open.
  std::string Claim() {
    std::lock_guard lock(mutex);
    for (uint32_t tried = 0; tried < kCount; ++tried) {
      const uint32_t address = kFirst + next;
      next = (next + 1) % kCount;
      const uint8_t last = address & 0xFF;
      if (last == 0 || last == 0xFF) continue;
      const int claim = Bind(SOCK_DGRAM, address, kClaimPort, false);
      if (claim < 0) {
        if (errno == EADDRINUSE) continue;
        throw std::runtime_error(std::string("cannot claim a loopback address: ") +
                                 std::strerror(errno));
      }
      if (!PortFree(SOCK_STREAM, address, kPrinterTcpPort) ||
          !PortFree(SOCK_DGRAM, address, kPrinterUdpPort)) {
        // A server that claims nothing holds it: the claim stays, so nobody is handed it.
        continue;
      }
      char text[INET_ADDRSTRLEN];
      const in_addr in{htonl(address)};
      return ::inet_ntop(AF_INET, &in, text, sizeof text);
    }
    throw std::runtime_error("no free loopback address");
  }
};

}  // namespace

std::string FreeLoopbackAddress() {
  static Allocator* allocator = new Allocator;  // claims live as long as the process
  return allocator->Claim();
}

}  // namespace winplat::testing
