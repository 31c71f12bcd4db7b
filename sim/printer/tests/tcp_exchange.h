// The simulated printer reached over its raw TCP port, as a test sends it one command.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace v820sim::testing {

// One command and its reply over a TCP connection of its own to port 9100 of `address`; the
// reply is empty when the printer does not answer.
inline std::vector<uint8_t> ExchangeTcp(const std::string& address,
                                        const std::vector<uint8_t>& command) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(9100);
  inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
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
