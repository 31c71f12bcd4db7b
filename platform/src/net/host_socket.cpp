/*
 * Carries Winsock-style calls out on the host's sockets. A caller holds a number, which a table
 * maps to a shared HostSocket; a call looks it up, lets go of the table's mutex and then works on
 * the descriptor, so a blocking call does not hold up the others. Socket events join the kernel's
 * waits: a wait calls TryReserve, which polls the sockets selected on the event and records what
 * it finds for EnumNetworkEvents to hand out. Startup must come before Open. WaitLock() is taken
 * before the table's mutex, so nothing may set an event or wait while holding that mutex.
 */
#include "net/host_socket.h"

#include "core/handles.h"
#include "kernel/clock.h"
#include "kernel/waitable.h"
#include "net/net_settings.h"

#include <winplat/errors.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>

namespace winplat::net {
namespace {

constexpr DWORD kWaitFailed = 0xFFFFFFFF;
// The bits of the masks that SelectEvent takes and EnumNetworkEvents returns.
constexpr long kFdRead = 1 << 0, kFdWrite = 1 << 1, kFdAccept = 1 << 3, kFdConnect = 1 << 4,
               kFdClose = 1 << 5;

// A socket event is signalled by WSASetEvent or by a network event that one of the sockets
// selected on it records; the sockets are polled whenever a wait checks the event.
class SocketEvent : public Waitable {
 public:
  bool TryReserve(DWORD) override;  // WaitLock() held
  // Data can arrive without any WakeWaiters call, so a wait has to come back and poll the sockets.
  bool NeedsPolling() const override { return true; }

  void Set(bool signalled) {
    {
      std::lock_guard lock(WaitLock());
      signalled_ = signalled;
    }
    // Only setting the event can satisfy a wait, so a reset wakes nobody.
    if (signalled) WakeWaiters();
  }

 private:
  bool signalled_ = false;  // guarded by WaitLock()
};

// The descriptor is closed when the last user lets go: closesocket only shuts it down, so a
// call still running on another thread never reaches a reused descriptor number.
struct HostSocket {
  explicit HostSocket(int descriptor, int socket_type) : fd(descriptor), type(socket_type) {}
  ~HostSocket() { ::close(fd); }
  int fd;
  int type;
  bool broadcast = false;
  // True from a connect that is under way until a later Connect call settles it; Select uses it to
  // tell a failed connect from other errors.
  bool connecting = false;
  // The event this socket is selected on. The socket shares its ownership, so the event outlives
  // its handle while it is selected.
  std::shared_ptr<SocketEvent> event;
  long event_mask = 0;
  // Network events found since the last EnumNetworkEvents or SelectEvent, guarded by the table's
  // mutex.
  long recorded = 0;
};

struct Table {
  std::mutex mutex;
  std::map<uint64_t, std::shared_ptr<HostSocket>> sockets;
  uint64_t next = 0x1000;
  // Startup calls not yet matched by Cleanup; at 0 Open refuses to make sockets.
  int started = 0;
};

Table& Sockets() {
  static Table* table = new Table;  // outlives every static destructor
  return *table;
}

// Returns -1 so that a caller can set the error and return in one statement.
int Fail(DWORD error) {
  SetLastError(error);
  return -1;
}

// Several host errors share one Windows code. EINPROGRESS becomes WSAEWOULDBLOCK because that is
// what Windows reports for a non-blocking connect that has just begun, and a number not listed
// here becomes WSAEINVAL.
DWORD FromErrno(int e) {
  switch (e) {
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ENOTSOCK: return WSAENOTSOCK;
    case EBADF: return WSAENOTSOCK;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ENETUNREACH: return WSAENETUNREACH;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case ENETDOWN: return WSAENETDOWN;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case EACCES: return WSAEACCES;
    case EPERM: return WSAEACCES;
    case EINVAL: return WSAEINVAL;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case EMFILE: return WSAEMFILE;
    case ENFILE: return WSAEMFILE;
    case ENOBUFS: return WSAENOBUFS;
    case ENOMEM: return WSAENOBUFS;
    case EINTR: return WSAEINTR;
    case EFAULT: return WSAEFAULT;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    default: return WSAEINVAL;
  }
}

// Call it straight after the failed host call, before anything else can change errno.
int FailErrno() { return Fail(FromErrno(errno)); }

// What a silent host sends never reaches a raw socket: it answers no echo request.
bool IsSilentHost(uint32_t address) {
  const std::vector<uint32_t> silent = ReadNetSettings().silent_hosts;
  return std::find(silent.begin(), silent.end(), address) != silent.end();
}

// The returned reference keeps the descriptor open for the whole call, even if Close removes the
// socket meanwhile.
std::shared_ptr<HostSocket> Find(uint64_t s) {
  Table& table = Sockets();
  std::lock_guard lock(table.mutex);
  auto it = table.sockets.find(s);
  if (it == table.sockets.end()) return nullptr;
  return it->second;
}

sockaddr_in ToHost(Endpoint e) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(e.port);
  a.sin_addr.s_addr = htonl(e.address);
  return a;
}

Endpoint FromHost(const sockaddr_in& a) { return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)}; }

int64_t Insert(std::shared_ptr<HostSocket> socket) {
  Table& table = Sockets();
  std::lock_guard lock(table.mutex);
  uint64_t value = table.next;
  // Values go 0x1000, 0x1004, 0x1008 and are not handed out again, so a closed socket's number
  // fails the lookup and does not reach a newer socket.
  table.next += 4;
  table.sockets.emplace(value, std::move(socket));
  return static_cast<int64_t>(value);
}

// Poll events that stand for the network events selected on a socket.
short PollMask(long network_events) {
  short events = 0;
  if (network_events & (kFdRead | kFdAccept | kFdClose)) events |= POLLIN;
  if (network_events & (kFdWrite | kFdConnect)) events |= POLLOUT;
  return events;
}

// One poll bit can stand for several events, and the mask keeps those that were selected. POLLIN
// with a mask of read and close (1 + 32 = 33) gives 1 + 8 = 9, and 9 & 33 leaves 1, read alone.
long NetworkEventsOf(short revents, long mask) {
  long found = 0;
  if (revents & POLLIN) found |= kFdRead | kFdAccept;
  if (revents & (POLLHUP | POLLRDHUP)) found |= kFdClose;
  if (revents & (POLLOUT | POLLERR)) found |= kFdWrite | kFdConnect;
  return found & mask;
}

// Records what is ready on the sockets selected on an event; true when anything is.
bool RecordReadiness(const SocketEvent* event) {
  // References are collected under the lock and polled after it is released, so a socket closed in
  // between still has its own descriptor.
  std::vector<std::shared_ptr<HostSocket>> selected;
  {
    Table& table = Sockets();
    std::lock_guard lock(table.mutex);
    for (auto& [value, socket] : table.sockets)
      if (socket->event.get() == event && socket->event_mask) selected.push_back(socket);
  }
  bool ready = false;
  for (auto& socket : selected) {
    pollfd p{socket->fd, static_cast<short>(PollMask(socket->event_mask) | POLLRDHUP), 0};
    // A timeout of 0 makes this a check without waiting, which matters because TryReserve gets
    // here with WaitLock() held.
    if (::poll(&p, 1, 0) <= 0) continue;
    long found = NetworkEventsOf(p.revents, socket->event_mask);
    if (!found) continue;
    Table& table = Sockets();
    std::lock_guard lock(table.mutex);
    // Added to what is there, so an event found by an earlier wait is kept until it is fetched.
    socket->recorded |= found;
    ready = true;
  }
  return ready;
}

bool SocketEvent::TryReserve(DWORD) {
  // Once set, the event stays signalled without polling again. Claim is not overridden, so a
  // completed wait does not reset it; that takes Set(false).
  if (!signalled_ && RecordReadiness(this)) signalled_ = true;
  return signalled_;
}

}  // namespace

int Startup() {
  Table& table = Sockets();
  std::lock_guard lock(table.mutex);
  ++table.started;
  return 0;
}

int Cleanup() {
  Table& table = Sockets();
  std::map<uint64_t, std::shared_ptr<HostSocket>> closing;
  {
    std::lock_guard lock(table.mutex);
    if (table.started == 0) return Fail(WSANOTINITIALISED);
    // The last Cleanup takes all the sockets out of the table at once, so their numbers are
    // unknown from here on. The descriptors close when the local map goes, or later if a call on
    // another thread still holds one.
    if (--table.started == 0) closing.swap(table.sockets);
  }
  for (auto& [value, socket] : closing) ::shutdown(socket->fd, SHUT_RDWR);
  return 0;
}

int64_t Open(int type, int protocol) {
  {
    Table& table = Sockets();
    std::lock_guard lock(table.mutex);
    if (table.started == 0) return Fail(WSANOTINITIALISED);
  }
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) return FailErrno();
  // The type is stored without SOCK_CLOEXEC, because Bind and RecvFrom compare it with the plain
  // socket types.
  return Insert(std::make_shared<HostSocket>(fd, type));
}

int Close(uint64_t s) {
  std::shared_ptr<HostSocket> socket;
  {
    Table& table = Sockets();
    std::lock_guard lock(table.mutex);
    auto it = table.sockets.find(s);
    if (it == table.sockets.end()) return Fail(WSAENOTSOCK);
    socket = std::move(it->second);
    table.sockets.erase(it);
  }
  ::shutdown(socket->fd, SHUT_RDWR);
  return 0;
}

int SetNonBlocking(uint64_t s, bool on) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  // The other status flags are read first and written back unchanged.
  int flags = ::fcntl(socket->fd, F_GETFL);
  if (flags < 0 || ::fcntl(socket->fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0)
    return FailErrno();
  return 0;
}

int PendingBytes(uint64_t s, unsigned long* count) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  int n = 0;
  if (::ioctl(socket->fd, FIONREAD, &n) < 0) return FailErrno();
  *count = static_cast<unsigned long>(n);
  return 0;
}

int SetOption(uint64_t s, int name, int value) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  if (name == SO_BROADCAST) {
    // Kept here rather than on the host socket: the broadcast is redirected, never sent.
    socket->broadcast = value != 0;
    return 0;
  }
  // The name goes to the host as it is, so it must be the host's own SOL_SOCKET option number.
  if (::setsockopt(socket->fd, SOL_SOCKET, name, &value, sizeof value) < 0) return FailErrno();
  return 0;
}

int GetSocketError(uint64_t s, int* error) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  int e = 0;
  socklen_t len = sizeof e;
  // Reading SO_ERROR also clears it, so a second call does not see the same error again.
  if (::getsockopt(socket->fd, SOL_SOCKET, SO_ERROR, &e, &len) < 0) return FailErrno();
  *error = e ? static_cast<int>(FromErrno(e)) : 0;
  return 0;
}

int Bind(uint64_t s, Endpoint local) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  sockaddr_in a = ToHost(local);
  // Windows binds over connections that only linger in TIME_WAIT; Linux needs SO_REUSEADDR.
  if (socket->type == SOCK_STREAM) {
    int on = 1;
    ::setsockopt(socket->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (::bind(socket->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) return FailErrno();
  return 0;
}

int Connect(uint64_t s, Endpoint peer) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  sockaddr_in a = ToHost(peer);
  if (::connect(socket->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    // Saved at once, since the tests and the Windows error below both depend on it.
    int e = errno;
    if (e == EINPROGRESS) socket->connecting = true;
    // EALREADY leaves the flag set. A non-blocking connect that is repeated until it is done thus
    // reports WSAEWOULDBLOCK, then WSAEALREADY, and at last WSAEISCONN through the branch below.
    if (e != EINPROGRESS && e != EALREADY) socket->connecting = false;
    return Fail(FromErrno(e));
  }
  // Linux completes a pending connect once more with success; Windows says it is connected.
  bool was_connecting = socket->connecting;
  socket->connecting = false;
  if (was_connecting) return Fail(WSAEISCONN);
  return 0;
}

int Listen(uint64_t s, int backlog) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  if (::listen(socket->fd, backlog) < 0) return FailErrno();
  return 0;
}

int64_t Accept(uint64_t s, Endpoint* peer) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int fd = ::accept4(socket->fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
  if (fd < 0) return FailErrno();
  if (peer) *peer = FromHost(a);
  // The new socket takes over the listener's type, and peer may be null when the caller does not
  // want the address.
  return Insert(std::make_shared<HostSocket>(fd, socket->type));
}

int LocalEndpoint(uint64_t s, Endpoint* local) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // After a bind to port 0 this gives the port the host chose.
  if (::getsockname(socket->fd, reinterpret_cast<sockaddr*>(&a), &len) < 0) return FailErrno();
  *local = FromHost(a);
  return 0;
}

int Shutdown(uint64_t s, int how) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  if (::shutdown(socket->fd, how) < 0) return FailErrno();
  return 0;
}

int Send(uint64_t s, const void* data, int length) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and by
  // default end the process. With it the call fails with EPIPE, reported as WSAECONNRESET. The
  // result may be less than length.
  ssize_t n = ::send(socket->fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  if (n < 0) return FailErrno();
  return static_cast<int>(n);
}

int Recv(uint64_t s, void* buffer, int length, bool peek) {
  return RecvFrom(s, buffer, length, peek, nullptr);
}

int SendTo(uint64_t s, const void* data, int length, Endpoint to) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  if (to.address == 0xFFFFFFFF) {
    if (!socket->broadcast) return Fail(WSAEACCES);
    to.address = ReadNetSettings().broadcast_address;
    // No broadcast address configured: the datagram goes out to nobody.
    if (to.address == 0) return length;
  }
  sockaddr_in a = ToHost(to);
  ssize_t n = ::sendto(socket->fd, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                       reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (n < 0) return FailErrno();
  return static_cast<int>(n);
}

int RecvFrom(uint64_t s, void* buffer, int length, bool peek, Endpoint* from) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  sockaddr_in a{};
  iovec iov{buffer, static_cast<size_t>(length)};
  msghdr msg{};
  msg.msg_name = &a;
  msg.msg_namelen = sizeof a;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  // recvmsg is used because its msg_flags tell whether a datagram was cut off, which the returned
  // length alone would not show.
  ssize_t n = ::recvmsg(socket->fd, &msg, peek ? MSG_PEEK : 0);
  if (n < 0) return FailErrno();
  // Without peek the datagram has already left the queue, so it is dropped and the caller is told
  // that nothing was there.
  if (socket->type == SOCK_RAW && IsSilentHost(ntohl(a.sin_addr.s_addr))) return Fail(WSAEWOULDBLOCK);
  if (from) *from = FromHost(a);
  // A datagram longer than the buffer fills it and fails, as on Windows.
  if (msg.msg_flags & MSG_TRUNC) return Fail(WSAEMSGSIZE);
  return static_cast<int>(n);
}

// Waits until a socket in one of the sets is ready, then cuts each set down to its ready sockets
// and returns how many entries remain. A socket in two sets can count twice. On a timeout the sets
// end up empty and the result is 0; on an error they are left as they were.
int Select(std::vector<uint64_t>* read, std::vector<uint64_t>* write,
           std::vector<uint64_t>* except, DWORD milliseconds) {
  struct Entry {
    std::vector<uint64_t>* set;
    uint64_t value;
    // Keeps the descriptor open during the poll, even if another thread closes the socket.
    std::shared_ptr<HostSocket> socket;
  };
  std::vector<Entry> entries;
  for (auto* set : {read, write, except}) {
    if (!set) continue;
    for (uint64_t value : *set) {
      auto socket = Find(value);
      if (!socket) return Fail(WSAENOTSOCK);
      entries.push_back({set, value, std::move(socket)});
    }
  }
  if (entries.empty()) return Fail(WSAEINVAL);
  std::vector<pollfd> fds;
  for (const Entry& e : entries) {
    short events = e.set == read ? POLLIN : e.set == write ? POLLOUT : POLLPRI;
    fds.push_back({e.socket->fd, events, 0});
  }
  const auto deadline = clock::Deadline(milliseconds);
  int n;
  do {
    // The time left is worked out again after each interruption, so signals do not lengthen the
    // wait.
    n = ::poll(fds.data(), fds.size(), clock::RealMillisecondsUntil(deadline));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FailErrno();
  for (auto* set : {read, write, except})
    if (set) set->clear();
  int ready = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    short r = fds[i].revents;
    bool failed = (r & POLLERR) != 0;
    bool hit = false;
    // Windows shows a failed connect in the exception set, never as writable.
    if (e.set == read) hit = (r & (POLLIN | POLLHUP)) || (failed && !e.socket->connecting);
    // A refused connect shows POLLERR together with POLLOUT. While connecting is set that is no
    // hit here, but it is one in the exception set below.
    if (e.set == write) hit = (r & POLLOUT) && !(failed && e.socket->connecting);
    if (e.set == except) hit = (r & POLLPRI) || (failed && e.socket->connecting);
    if (!hit) continue;
    e.set->push_back(e.value);
    ++ready;
  }
  return ready;
}

HANDLE CreateSocketEvent() {
  return InsertHandle(std::make_shared<SocketEvent>());
}

bool SetSocketEvent(HANDLE handle, bool signalled) {
  auto event = LookupHandleAs<SocketEvent>(handle);
  if (!event) return Fail(WSA_INVALID_HANDLE), false;
  event->Set(signalled);
  return true;
}

int SelectEvent(uint64_t s, HANDLE handle, long network_events) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  auto event = handle ? LookupHandleAs<SocketEvent>(handle) : nullptr;
  if (handle && !event) return Fail(WSAEINVAL);
  int flags = ::fcntl(socket->fd, F_GETFL);
  // Selecting events makes the socket non-blocking, as WSAEventSelect does; clearing the selection
  // with 0 does not undo it.
  if (flags >= 0) ::fcntl(socket->fd, F_SETFL, flags | O_NONBLOCK);
  Table& table = Sockets();
  std::lock_guard lock(table.mutex);
  // A socket has one selection at a time: a new one replaces the event and mask, and events
  // recorded for the old one are dropped.
  socket->event = network_events ? event : nullptr;
  socket->event_mask = network_events;
  socket->recorded = 0;
  return 0;
}

int EnumNetworkEvents(uint64_t s, HANDLE handle, long* network_events) {
  auto socket = Find(s);
  if (!socket) return Fail(WSAENOTSOCK);
  std::shared_ptr<SocketEvent> event;
  if (handle) {
    event = LookupHandleAs<SocketEvent>(handle);
    if (!event) return Fail(WSAEINVAL);
    // Polls now, so the result also covers what has become ready since the last wait. Without a
    // handle, only events recorded earlier are returned.
    RecordReadiness(event.get());
  }
  {
    Table& table = Sockets();
    std::lock_guard lock(table.mutex);
    *network_events = socket->recorded;
    socket->recorded = 0;
  }
  // Done after the block above has released the table's mutex, because Set takes WaitLock(). If a
  // selected socket still has unread data, the next wait finds it and signals the event again.
  if (event) event->Set(false);
  return 0;
}

DWORD WaitForEvents(const HANDLE* handles, DWORD count, bool wait_all, DWORD milliseconds) {
  // Holds the references for as long as the wait runs; objects has bare pointers, which would
  // dangle if another thread closed a handle.
  std::vector<std::shared_ptr<SocketEvent>> events;
  std::vector<Waitable*> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto event = LookupHandleAs<SocketEvent>(handles[i]);
    if (!event) return Fail(WSA_INVALID_HANDLE), kWaitFailed;
    objects.push_back(event.get());
    events.push_back(std::move(event));
  }
  if (objects.empty()) return Fail(WSA_INVALID_PARAMETER), kWaitFailed;
  return WaitForObjects(objects, wait_all ? WaitFor::All : WaitFor::Any, milliseconds);
}

}  // namespace winplat::net
