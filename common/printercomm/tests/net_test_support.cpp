/*
 * Builds the search reply of a network interface and plays several such interfaces over UDP. The
 * constructor starts a thread running Serve and waits until its sockets are bound or a bind has
 * failed. While serving, the thread answers a datagram received at the listening address once per
 * sender, from that sender's own address, until the destructor stops and joins it.
 */
#include "net_test_support.h"

#include "unique_socket.h"

#include <algorithm>
#include <cstring>

namespace printercomm::testing {
namespace {

sockaddr_in At(const std::string& address, u_short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = inet_addr(address.c_str());
  return a;
}

UniqueSocket BoundUdp(const std::string& address, u_short port) {
  UniqueSocket s(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  sockaddr_in a = At(address, port);
  if (s && bind(s.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
  return UniqueSocket();
}

}  // namespace

std::vector<BYTE> DiscoveryBytes(const char* address, BYTE macLast) {
  std::vector<BYTE> p(sizeof(DiscoveryRecord), 0);
  p[0] = kNetConfigMarker;
  p[1] = static_cast<BYTE>(p.size() - 3);
  p[2] = kNetConfigSearch;
  ULONG host = ntohl(inet_addr(address));
  for (int i = 0; i < 4; ++i) p[5 + i] = static_cast<BYTE>(host >> (8 * i));
  p[14] = macLast;
  // Comes last because it sums the bytes set above.
  p.back() = NetConfigChecksum(p.data(), static_cast<DWORD>(p.size()));
  return p;
}

FakeInterfaces::FakeInterfaces(std::string listen, std::vector<std::string> senders)
    : listen_(std::move(listen)), senders_(std::move(senders)) {
  std::promise<bool> bound;
  std::future<bool> serving = bound.get_future();
  thread_ = std::thread([this, bound = std::move(bound)]() mutable { Serve(bound); });
  serving_ = serving.get();
}

FakeInterfaces::~FakeInterfaces() {
  stop_ = true;
  thread_.join();
}

// Call this before sending the request it is meant for: Serve reads the packet on its own thread
// without a lock.
void FakeInterfaces::AnswerWith(std::vector<BYTE> packet) {
  answer_ = std::move(packet);
  use_answer_ = true;
}

void FakeInterfaces::Serve(std::promise<bool>& bound) {
  const WinsockSession winsock(MAKEWORD(2, 2));
  const UniqueSocket in = BoundUdp(listen_, kNetConfigPort);
  // A sender at the listening address answers from the listening socket.
  std::vector<UniqueSocket> own;
  std::vector<SOCKET> out;
  for (const std::string& s : senders_) {
    if (s != listen_) own.push_back(BoundUdp(s, kNetConfigPort));
    out.push_back(s == listen_ ? in.Get() : own.back().Get());
  }
  const bool serving = in && std::find(out.begin(), out.end(), INVALID_SOCKET) == out.end();
  // Set on failure too, or the constructor would wait for ever; a single failed bind means that no
  // sender answers.
  bound.set_value(serving);
  while (serving && !stop_) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(in.Get(), &readable);
    // An idle wait ends after 20 ms, so that the loop sees stop_ and the destructor's join returns
    // soon.
    timeval tv = {0, 20000};
    if (select(0, &readable, nullptr, nullptr, &tv) != 1) continue;
    char request[512];
    sockaddr_in from{};
    int fromLength = sizeof from;
    if (recvfrom(in.Get(), request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from),
                 &fromLength) < 0)
      continue;
    for (size_t i = 0; i < out.size(); ++i) {
      std::vector<BYTE> packet =
          use_answer_ ? answer_ : DiscoveryBytes(senders_[i].c_str(), static_cast<BYTE>(i + 1));
      sendto(out[i], reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()),
             0, reinterpret_cast<sockaddr*>(&from), fromLength);
      // Arrival follows the order of the senders.
      Sleep(5);
    }
  }
}

}  // namespace printercomm::testing
