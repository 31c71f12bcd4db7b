// The simulated printer reached over its raw TCP port, as a test sends it one command.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "winplat_testing/clock.h"
#include "winplat_testing/waits.h"

namespace v820sim::testing {

// A socket whose reads give up after the test API's wait (on the one clock at its scale now),
// so that a test whose printer does not answer ends.
inline int BoundedSocket(int domain, int type) {
  const int fd = ::socket(domain, type, 0);
  const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
      winplat::testing::RealDuration(std::chrono::milliseconds(winplat::testing::kTestWaitMs)));
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(wait.count() / 1000000);
  limit.tv_usec = static_cast<suseconds_t>(wait.count() % 1000000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// One command and its reply over a TCP connection of its own to port 9100 of `address`; the
// reply is empty when the printer does not answer.
inline std::vector<uint8_t> ExchangeTcp(const std::string& address,
                                        const std::vector<uint8_t>& command) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(9100);
  inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  const int fd = BoundedSocket(AF_INET, SOCK_STREAM);
  std::vector<uint8_t> reply(256);
  ssize_t n = -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::send(fd, command.data(), command.size(), 0) == static_cast<ssize_t>(command.size()))
    n = ::recv(fd, reply.data(), reply.size(), 0);
  ::close(fd);
  reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return reply;
}

}  // namespace v820sim::testing
