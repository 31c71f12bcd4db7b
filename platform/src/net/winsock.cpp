// WinSock calls, mapped onto the host sockets of host_socket.h.
#include <winsock2.h>

#include "net/host_socket.h"
#include "net/net_settings.h"

#include <cstring>
#include <string>

namespace net = winplat::net;

namespace {

// The most addresses one gethostbyname answer carries; further ones are dropped.
constexpr int kMaxAddresses = 16;

// Checks a caller's address and converts it to host byte order. The size is tested before the
// family is read, so a short buffer is never read past its end. On failure the last error is
// already set and *out is untouched, so callers just return SOCKET_ERROR.
bool ReadEndpoint(const sockaddr* name, int namelen, net::Endpoint* out) {
  if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) {
    WSASetLastError(WSAEFAULT);
    return false;
  }
  const auto* in = reinterpret_cast<const sockaddr_in*>(name);
  if (in->sin_family != AF_INET) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return false;
  }
  *out = {ntohl(in->sin_addr.s_addr), ntohs(in->sin_port)};
  return true;
}

// Writes nothing and sets no error when the address or its length is null or too small, which
// makes the address optional for accept and recvfrom. A caller that must report such a buffer has
// to test it first, as getsockname does.
void WriteEndpoint(net::Endpoint e, sockaddr* name, int* namelen) {
  if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in))) return;
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(e.port);
  in.sin_addr.s_addr = htonl(e.address);
  std::memcpy(name, &in, sizeof in);
  *namelen = sizeof in;
}

SOCKET ToSocket(int64_t value) {
  return value < 0 ? INVALID_SOCKET : static_cast<SOCKET>(value);
}

// A null set gives an empty vector; select keeps the two cases apart by passing nullptr on for a
// null set.
std::vector<uint64_t> FromSet(const fd_set* set) {
  std::vector<uint64_t> out;
  if (set)
    for (u_int i = 0; i < set->fd_count; ++i) out.push_back(set->fd_array[i]);
  return out;
}

void ToSet(const std::vector<uint64_t>& ready, fd_set* set) {
  if (!set) return;
  FD_ZERO(set);
  for (uint64_t s : ready) FD_SET(static_cast<SOCKET>(s), set);
}

// gethostbyname's answer lives in per-thread storage, as on Windows.
struct HostEntry {
  std::string name;
  uint32_t addresses[kMaxAddresses] = {};
  // One slot more than the address limit, so the list ends in a null pointer even when full.
  char* address_list[kMaxAddresses + 1] = {};
  char* aliases[1] = {};
  hostent entry{};
};
thread_local HostEntry t_host;
thread_local char t_ntoa[16];

}  // namespace

// Failures here are returned as the error code itself, not as SOCKET_ERROR with a last error.
int WSAStartup(WORD version, LPWSADATA data) {
  if (!data) return WSAEFAULT;
  if (LOBYTE(version) < 1) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  // The low byte is the major version. A request for 1.1 (0x0101) is echoed, while a major version
  // of 2 or more is answered with 2.2 (0x0202).
  data->wVersion = LOBYTE(version) >= 2 ? MAKEWORD(2, 2) : version;
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "WinSock 2.0");
  std::strcpy(data->szSystemStatus, "Running");
  return net::Startup();
}

int WSACleanup() { return net::Cleanup() < 0 ? SOCKET_ERROR : 0; }
// WinSock errors share the thread's one last-error slot with GetLastError, so they must be read
// before another call overwrites them.
int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

SOCKET socket(int af, int type, int protocol) {
  if (af != AF_INET) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  return ToSocket(net::Open(type, protocol));
}

SOCKET WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW, GROUP, DWORD) {
  return socket(af, type, protocol);
}

int closesocket(SOCKET s) { return net::Close(s) < 0 ? SOCKET_ERROR : 0; }

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  if (!argp) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  if (cmd == FIONBIO) return net::SetNonBlocking(s, *argp != 0) < 0 ? SOCKET_ERROR : 0;
  if (cmd == FIONREAD) {
    // Counted into a local so that *argp keeps its value when the call fails.
    unsigned long count = 0;
    if (net::PendingBytes(s, &count) < 0) return SOCKET_ERROR;
    *argp = static_cast<u_long>(count);
    return 0;
  }
  WSASetLastError(WSAEINVAL);
  return SOCKET_ERROR;
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
  net::Endpoint e;
  if (!ReadEndpoint(name, namelen, &e)) return SOCKET_ERROR;
  return net::Bind(s, e) < 0 ? SOCKET_ERROR : 0;
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
  net::Endpoint e;
  if (!ReadEndpoint(name, namelen, &e)) return SOCKET_ERROR;
  return net::Connect(s, e) < 0 ? SOCKET_ERROR : 0;
}

int listen(SOCKET s, int backlog) { return net::Listen(s, backlog) < 0 ? SOCKET_ERROR : 0; }

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  net::Endpoint e;
  SOCKET accepted = ToSocket(net::Accept(s, &e));
  if (accepted != INVALID_SOCKET) WriteEndpoint(e, addr, addrlen);
  return accepted;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
  net::Endpoint e;
  // Tested here because WriteEndpoint would skip a bad buffer silently and the call would still
  // report success.
  if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in))) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  if (net::LocalEndpoint(s, &e) < 0) return SOCKET_ERROR;
  WriteEndpoint(e, name, namelen);
  return 0;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  if (!optval || optlen < 1) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  if (level != SOL_SOCKET || (optname != SO_BROADCAST && optname != SO_REUSEADDR)) {
    WSASetLastError(WSAENOPROTOOPT);
    return SOCKET_ERROR;
  }
  // Windows takes a BOOL or a single byte for the two flags.
  int value = optlen >= static_cast<int>(sizeof(int)) ? *reinterpret_cast<const int*>(optval)
                                                      : *optval;
  // SetOption takes the host's option numbers, which differ from WinSock's. They are spelled out
  // because the host's socket headers cannot be included beside winsock2.h.
  constexpr int kHostBroadcast = 6, kHostReuse = 2;
  return net::SetOption(s, optname == SO_BROADCAST ? kHostBroadcast : kHostReuse, value) < 0
             ? SOCKET_ERROR
             : 0;
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  if (!optval || !optlen || *optlen < static_cast<int>(sizeof(int))) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  if (level != SOL_SOCKET || optname != SO_ERROR) {
    WSASetLastError(WSAENOPROTOOPT);
    return SOCKET_ERROR;
  }
  int error = 0;
  if (net::GetSocketError(s, &error) < 0) return SOCKET_ERROR;
  std::memcpy(optval, &error, sizeof error);
  *optlen = sizeof error;
  return 0;
}

// A null buffer is accepted only with length zero. The flags argument has no effect.
int send(SOCKET s, const char* buf, int len, int) {
  if (!buf && len) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  int n = net::Send(s, buf, len);
  return n < 0 ? SOCKET_ERROR : n;
}

int recv(SOCKET s, char* buf, int len, int flags) {
  if (!buf && len) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  int n = net::Recv(s, buf, len, (flags & MSG_PEEK) != 0);
  return n < 0 ? SOCKET_ERROR : n;
}

int sendto(SOCKET s, const char* buf, int len, int, const sockaddr* to, int tolen) {
  net::Endpoint e;
  if (!ReadEndpoint(to, tolen, &e)) return SOCKET_ERROR;
  int n = net::SendTo(s, buf, len, e);
  return n < 0 ? SOCKET_ERROR : n;
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  if (!buf && len) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  net::Endpoint e;
  // The last error is examined straight after this call, before anything else can change it, to
  // tell a truncated datagram from other failures.
  int n = net::RecvFrom(s, buf, len, (flags & MSG_PEEK) != 0, &e);
  // A truncated datagram still reports its sender.
  if (n >= 0 || WSAGetLastError() == WSAEMSGSIZE) WriteEndpoint(e, from, fromlen);
  return n < 0 ? SOCKET_ERROR : n;
}

int shutdown(SOCKET s, int how) { return net::Shutdown(s, how) < 0 ? SOCKET_ERROR : 0; }

// The first argument is ignored. The caller's sets are copied, waited on and rewritten only when
// the wait did not fail, so after SOCKET_ERROR they still hold what was passed in. A null timeout
// waits without end.
int select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
  std::vector<uint64_t> read = FromSet(readfds), write = FromSet(writefds),
                        except = FromSet(exceptfds);
  DWORD ms = INFINITE;
  if (timeout) {
    // Microseconds round up, so a wait of 1 µs becomes 1 ms instead of a poll; 1 s and 500 µs
    // gives 1001. The sum is 64-bit to keep large second counts from overflowing.
    int64_t total = static_cast<int64_t>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    // A negative time polls. A very long one stops at INFINITE - 1, since INFINITE itself would
    // mean no time-out.
    ms = total < 0 ? 0 : total >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(total);
  }
  int n = net::Select(readfds ? &read : nullptr, writefds ? &write : nullptr,
                      exceptfds ? &except : nullptr, ms);
  if (n < 0) return SOCKET_ERROR;
  ToSet(read, readfds);
  ToSet(write, writefds);
  ToSet(except, exceptfds);
  return n;
}

// Only the full four-part form is accepted, so "10.1" gives INADDR_NONE. The result is in network
// byte order.
ULONG inet_addr(const char* cp) {
  uint32_t address = 0;
  if (!cp || !net::ParseIpv4(cp, &address)) return INADDR_NONE;
  return htonl(address);
}

// The text stays valid until the same thread's next call, which overwrites it.
char* inet_ntoa(in_addr in) {
  std::string text = net::FormatIpv4(ntohl(in.s_addr));
  std::memcpy(t_ntoa, text.c_str(), text.size() + 1);
  return t_ntoa;
}

int gethostname(char* name, int namelen) {
  std::string host = net::ReadNetSettings().host_name;
  // The length must exceed the name's to leave room for the NUL: "V820-PC" has 7 characters and
  // needs 8.
  if (!name || namelen <= static_cast<int>(host.size())) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  std::memcpy(name, host.c_str(), host.size() + 1);
  return 0;
}

// Names are resolved from the settings alone, with no outside lookup. A null or empty name, or the
// machine's own, gives the local addresses; then come "localhost" and dotted literals, and
// anything else fails with WSAHOST_NOT_FOUND. The own name is tested first, so it wins even if it
// looks like one of the others.
hostent* gethostbyname(const char* name) {
  net::NetSettings settings = net::ReadNetSettings();
  std::vector<uint32_t> addresses;
  uint32_t literal = 0;
  std::string wanted = name ? name : "";
  if (wanted.empty() || wanted == settings.host_name) {
    addresses = settings.local_addresses;
  } else if (wanted == "localhost") {
    addresses = {0x7F000001};
  } else if (net::ParseIpv4(wanted, &literal)) {
    addresses = {literal};
  } else {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return nullptr;
  }
  HostEntry& h = t_host;
  // Clears the thread's previous answer, so a caller must copy what it needs before asking again.
  // It also nulls each list slot, which the terminator relies on.
  h = HostEntry{};
  h.name = wanted.empty() ? settings.host_name : wanted;
  size_t count = addresses.size() < kMaxAddresses ? addresses.size() : kMaxAddresses;
  for (size_t i = 0; i < count; ++i) {
    h.addresses[i] = htonl(addresses[i]);
    h.address_list[i] = reinterpret_cast<char*>(&h.addresses[i]);
  }
  // These pointers lead into the thread's own entry, so they are set only once the name and
  // addresses are in place; copying or reassigning the entry afterwards would leave them wrong.
  h.entry.h_name = h.name.data();
  h.entry.h_aliases = h.aliases;
  h.entry.h_addrtype = AF_INET;
  h.entry.h_length = 4;
  h.entry.h_addr_list = h.address_list;
  return &h.entry;
}

WSAEVENT WSACreateEvent() { return net::CreateSocketEvent(); }
BOOL WSACloseEvent(WSAEVENT event) { return CloseHandle(event); }
BOOL WSASetEvent(WSAEVENT event) { return net::SetSocketEvent(event, true); }
BOOL WSAResetEvent(WSAEVENT event) { return net::SetSocketEvent(event, false); }

int WSAEventSelect(SOCKET s, WSAEVENT event, long network_events) {
  return net::SelectEvent(s, event, network_events) < 0 ? SOCKET_ERROR : 0;
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, LPWSANETWORKEVENTS network_events) {
  if (!network_events) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  // Collected in a local first, so a failed call leaves the caller's structure unchanged.
  long found = 0;
  if (net::EnumNetworkEvents(s, event, &found) < 0) return SOCKET_ERROR;
  std::memset(network_events, 0, sizeof *network_events);
  network_events->lNetworkEvents = found;
  return 0;
}

DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL wait_all, DWORD timeout,
                               BOOL) {
  // An empty or oversized list is refused before any handle is read.
  if (!events || count == 0 || count > WSA_MAXIMUM_WAIT_EVENTS) {
    WSASetLastError(WSA_INVALID_PARAMETER);
    return WSA_WAIT_FAILED;
  }
  return net::WaitForEvents(events, count, wait_all != FALSE, timeout);
}
