// The TCP/IP steps of opening a printer: the echo check, the command connection to port 9100
// and the search for the printer's network interface.
#include "unique_socket.h"

#include "printercomm/icmp_echo_client.h"
#include "printercomm/printer_port.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace printercomm {
namespace {

constexpr int kEchoTries = 4;
constexpr long kConnectWaitSeconds = 5;
constexpr int kConnectWaits = 2;
constexpr DWORD kNextAddressPauseMs = 100;
constexpr DWORD kQueuePollMs = 10;

// The dotted address a search answer names: its bytes 8, 7, 6, 5.
std::string AddressOf(const DiscoveryRecord& record) {
  // Room for the longest dotted address, 15 characters, and its NUL.
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", record.address[3], record.address[2],
                record.address[1], record.address[0]);
  return text;
}

bool EchoAnswered(const char* address) {
  IcmpEchoClient echo;
  const ULONG target = inet_addr(address);
  // The first reply ends the tries, so only a silent address costs all four.
  for (int i = 0; i < kEchoTries; ++i) {
    EchoResult result{};
    if (echo.Ping(target, &result) == 1) return true;
  }
  return false;
}

}  // namespace

// A result of 1 does not prove that *handle was set: when only the echo was answered, it keeps the
// caller's value.
int PrinterPort::OpenTcpIp(const PRINTER_INFO_2W& printer, HANDLE* handle,
                           [[maybe_unused]] int commandFlag, int networkMode) {
  if (!ReadTcpIpPortAddress(printer)) return 0;
  const bool answered = EchoAnswered(printer_address_);
  bool reached = false;
#if !defined(PRINTERCOMM_VARIANT_PLUGIN)
  if (commandFlag == 0) {
    SOCKET socket = INVALID_SOCKET;
    reached = ConnectTcpIpPort(printer, &socket);
    if (reached) *handle = reinterpret_cast<HANDLE>(socket);
    return reached || answered ? 1 : 0;
  }
#endif
  // In this mode the result is 1 whatever the echo gave, and no record of an earlier lookup stays
  // behind.
  if (networkMode != kNetworkLocate) {
    network_.ClearMatchedRecord();
    return 1;
  }
  reached = LocateNetworkInterface(printer);
  if (reached) *handle = INVALID_HANDLE_VALUE;
  return reached || answered ? 1 : 0;
}

#if !defined(PRINTERCOMM_VARIANT_PLUGIN)
int PrinterPort::ConnectTcpIpPort(const PRINTER_INFO_2W& printer, SOCKET* socketOut) {
  *socketOut = INVALID_SOCKET;
  if (!ReadAddress(printer, SERVER_ACCESS_ADMINISTER)) return 0;
  // Declared before the socket's owner, so that on an early return the socket is closed while
  // WinSock is still started.
  WinsockSession winsock(MAKEWORD(2, 2));
  if (!winsock.Started()) return 0;
  UniqueSocket owned(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!owned) return 0;
  const SOCKET s = owned.Get();
  // Lets connect return at once, so that select can limit the wait.
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kTcpCommandPort);
  to.sin_addr.s_addr = inet_addr(printer_address_);
  // Also asks how a pending connection stands: once it is made, a repeated connect gives
  // WSAEISCONN.
  auto connectOnce = [&] {
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
    return WSAGetLastError();
  };
  int error = connectOnce();
  bool connected = error == 0 || error == WSAEISCONN;
  // Two waits of 5 seconds each bound a silent printer to about 10 seconds.
  int waits = kConnectWaits;
  while (!connected && error == WSAEWOULDBLOCK) {
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &readable);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval wait{kConnectWaitSeconds, 0};
    const int ready = select(0, &readable, &writable, &failed, &wait);
    if (ready > 0) {
      // A ready socket costs no wait. Any error but WSAEWOULDBLOCK ends the loop, a refused
      // connection included.
      error = connectOnce();
      connected = error == 0 || error == WSAEISCONN;
      continue;
    }
    if (ready < 0 && WSAGetLastError() == WSAEISCONN) {
      connected = true;
      break;
    }
    // A time-out or a failed select is allowed once more.
    if (--waits == 0) break;
  }
  if (!connected) return 0;
  // The socket outlives this session, so WinSock must not be stopped when the function returns.
  winsock.Keep();
  *socketOut = owned.Release();
  return 1;
}
#endif

int PrinterPort::LocateNetworkInterface(const PRINTER_INFO_2W& printer) {
  WinsockSession winsock(MAKEWORD(2, 0));
  std::vector<std::string> locals;
  char host[256] = {};
  if (winsock.Started() && gethostname(host, sizeof host) == 0)
    if (const hostent* entry = gethostbyname(host))
      for (char** a = entry->h_addr_list; a && *a; ++a) {
        in_addr address;
        std::memcpy(&address, *a, sizeof address);
        // Copied at once, since inet_ntoa reuses its buffer.
        locals.emplace_back(inet_ntoa(address));
      }
  if (!ReadTcpIpPortAddress(printer)) return 0;
  const std::string wanted = printer_address_;
  std::optional<DiscoveryRecord> match;
  // Searches once from each local address until the printer answers; without any local address
  // nothing is sent and the result is 0.
  for (const std::string& local : locals) {
    network_.SetLocalAddress(local.c_str());
    if (network_.Search() == kNetConfigDone) {
      // The answers are taken as they come until the search has gone idle.
      for (;;) {
        // Read before the queue is emptied. The thread queues its last answer before it goes idle,
        // so the pass after a true value misses none; in the other order an answer could slip in
        // between.
        const bool idle = network_.IsIdle();
        DiscoveryRecord record;
        // The queue is emptied even after a match, and the first matching record is kept.
        while (network_.PopDiscoveryRecord(&record))
          if (!match && AddressOf(record) == wanted) match = record;
        if (idle) break;
        Sleep(kQueuePollMs);
      }
    }
    if (match) break;
    Sleep(kNextAddressPauseMs);
  }
  if (!match) return 0;
  // Read once the search has ended: until then the client answers busy.
  network_.ReadConfig(*match);
  // Kept whether or not ReadConfig got its reply.
  network_.SetMatchedRecord(*match);
  return 1;
}

}  // namespace printercomm
