// The replies of the network interface on UDP port 1901, as any host on the network may send
// them: the input is the request to make (search, read configuration or device information,
// and the caller's buffer size) and the datagrams that answer it, sent from the interface's
// address and port by a responder of this target's own.
#include <winsock2.h>

#include "printercomm/net_config_client.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The interface's address: one of its own for each replay, so that replays run side by side.
const char* Interface() {
  static const std::string address = winplat::testing::FreeLoopbackAddress();
  return address.c_str();
}
using Datagrams = std::vector<std::vector<uint8_t>>;

// Answers every request on port 1901 with the datagrams of the current input.
class Responder {
 public:
  Responder() {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) std::abort();
    socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(printercomm::kNetConfigPort);
    at.sin_addr.s_addr = inet_addr(Interface());
    if (socket_ == INVALID_SOCKET ||
        bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at) == SOCKET_ERROR)
      std::abort();
    thread_ = std::thread([this] { Serve(); });
    thread_.detach();
  }
  void Set(Datagrams datagrams) {
    std::lock_guard lock(mutex_);
    datagrams_ = std::move(datagrams);
  }

 private:
  void Serve() {
    for (;;) {
      char request[512];
      sockaddr_in from{};
      int length = sizeof from;
      if (recvfrom(socket_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from),
                   &length) == SOCKET_ERROR &&
          WSAGetLastError() != WSAEMSGSIZE)
        continue;
      std::lock_guard lock(mutex_);
      for (const auto& d : datagrams_)
        sendto(socket_, reinterpret_cast<const char*>(d.data()), static_cast<int>(d.size()), 0,
               reinterpret_cast<sockaddr*>(&from), length);
    }
  }
  SOCKET socket_ = INVALID_SOCKET;
  std::thread thread_;
  std::mutex mutex_;
  Datagrams datagrams_;
};

// A kept payload never claims more than its array holds.
[[maybe_unused]] void CheckConfig(const printercomm::NetInterfacePayload& config) {
  if (config.length > sizeof config.payload) std::abort();
}
[[maybe_unused]] void CheckConfig(const printercomm::NetInterfaceConfigRecord&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  // Every wait for a reply that does not come is short.
  static winplat::testing::ScopedClockScale fast(50);
  static Responder* responder = [] {
    winplat::testing::SetBroadcastAddress(Interface());
    return new Responder;
  }();
  if (size < 2) return 0;
  const int request = data[0] % 3;
  const DWORD bufferSize = data[1];
  data += 2;
  size -= 2;
  // The datagrams: each a length (two bytes, little-endian) and as many bytes as are left of it.
  Datagrams datagrams;
  while (size >= 2 && datagrams.size() < 4) {
    const size_t length = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    datagrams.emplace_back(data + 2, data + 2 + length);
    data += 2 + length;
    size -= 2 + length;
  }
  responder->Set(std::move(datagrams));

  printercomm::NetConfigClient client;
  printercomm::DiscoveryRecord record{};
  switch (request) {
    case 0: {
      if (client.Search() != printercomm::kNetConfigDone) break;
      for (int i = 0; i < 1000 && !client.IsIdle(); ++i) Sleep(1);
      while (client.PopDiscoveryRecord(&record)) {
      }
      break;
    }
    case 1:
      client.SetTargetAddress(Interface());
      client.ReadConfig(record);
      break;
    case 2: {
      client.SetTargetAddress(Interface());
      std::vector<BYTE> buffer(bufferSize, 0);
      DWORD length = 0xFFFFFFFF;
      if (client.QueryDeviceInfo(record, buffer.data(), bufferSize, &length) ==
              printercomm::kNetConfigDone &&
          length > 64)
        std::abort();  // more payload than a device-information reply holds
      break;
    }
  }
  CheckConfig(client.Config());
  return 0;
}
