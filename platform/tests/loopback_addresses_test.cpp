#include "winplat_testing/addresses.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

namespace {

// errno of a bind to the address and port, 0 when it succeeded.
int BindError(int type, const std::string& address, uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  const int result = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

TEST(LoopbackAddresses, EachIsClaimedWithThePrintersPortsFree) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string address = winplat::testing::FreeLoopbackAddress();
    ASSERT_EQ(address.rfind("127.", 0), 0u) << address;
    EXPECT_TRUE(seen.insert(address).second) << address << " handed out twice";
    EXPECT_EQ(BindError(SOCK_DGRAM, address, 9199), EADDRINUSE) << address << " is not claimed";
    EXPECT_EQ(BindError(SOCK_STREAM, address, 9100), 0) << address;
    EXPECT_EQ(BindError(SOCK_DGRAM, address, 1901), 0) << address;
  }
}

uint32_t Parse(const std::string& text) {
  in_addr a{};
  ::inet_pton(AF_INET, text.c_str(), &a);
  return ntohl(a.s_addr);
}

std::string Text(uint32_t address) {
  char text[INET_ADDRSTRLEN];
  const in_addr a{htonl(address)};
  return ::inet_ntop(AF_INET, &a, text, sizeof text);
}

// The address the allocator tries after `address` (it walks up, past each /24's ends).
uint32_t After(uint32_t address) {
  do ++address;
  while ((address & 0xFF) == 0 || (address & 0xFF) == 0xFF);
  return address;
}

// A socket bound to the address and port, kept open by the caller.
int Hold(int type, uint32_t address, uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << Text(address);
  return fd;
}

// What another run has claimed, or a server that claims nothing holds, is passed over.
TEST(LoopbackAddresses, ClaimedAndBusyAddressesArePassedOver) {
  const uint32_t first = Parse(winplat::testing::FreeLoopbackAddress());
  const uint32_t claimed = After(first);
  const uint32_t printerBusy = After(claimed);
  const uint32_t searchBusy = After(printerBusy);
  const int claim = Hold(SOCK_DGRAM, claimed, 9199);
  const int printer = Hold(SOCK_STREAM, printerBusy, 9100);
  ASSERT_EQ(::listen(printer, 1), 0);
  const int search = Hold(SOCK_DGRAM, searchBusy, 1901);
  EXPECT_EQ(winplat::testing::FreeLoopbackAddress(), Text(After(searchBusy)));
  ::close(claim);
  ::close(printer);
  ::close(search);
}

}  // namespace
