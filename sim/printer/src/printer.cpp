/*
 * Runs the simulated printer's sockets on threads: one for UDP, one accepting on each stream
 * listener, one for each accepted link and one that times restarts. Start opens the listeners
 * before a server thread runs, and Stop joins the threads before it closes the listeners. Threads
 * in poll are woken through two pipes, threads waiting on the mutex through the stopped condition.
 * In a restart each server closes its listener, waits until ServeRestarts ends the restart and
 * opens it again. The mutex guards what these threads share with the callers' accessors.
 */
#include "v820sim/printer.h"

#include "printer_state.h"
#include "protocol.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace v820sim {
namespace {

// A socket bound (and, for streams, listening) at a loopback address and port; -1 after a
// message on stderr.
int ListenInet(int type, const std::string& address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
    std::fprintf(stderr, "v820-printer: not an IPv4 address: %s\n", address.c_str());
    return -1;
  }
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  int on = 1;
  // Lets the port be bound again after a restart while connections of the old listener still
  // linger in the kernel.
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 ||
      (type == SOCK_STREAM && ::listen(fd, 8) < 0)) {
    std::fprintf(stderr, "v820-printer: cannot serve %s %s:%u: %s\n",
                 type == SOCK_STREAM ? "TCP" : "UDP", address.c_str(), port, std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Binding fails on a path that already exists, so a socket file left from before is removed first.
// SOCK_SEQPACKET keeps the bounds of each message, which a byte stream would lose.
int ListenUnix(const std::string& path) {
  sockaddr_un u{};
  u.sun_family = AF_UNIX;
  // A path as long as the field has no room for its terminating zero.
  if (path.size() >= sizeof u.sun_path) return -1;
  std::memcpy(u.sun_path, path.c_str(), path.size() + 1);
  ::unlink(u.sun_path);
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&u), sizeof u) < 0 || ::listen(fd, 8) < 0) {
    std::fprintf(stderr, "v820-printer: cannot serve %s: %s\n", u.sun_path, std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// One wait without a time limit: 1 when a descriptor is ready, 0 when a signal interrupted it
// (the caller looks whether the printer stops and waits again), -1 when poll failed otherwise,
// said on the log: the same poll would fail again at once, so `waiter` waits no more.
int PollOnce(pollfd* fds, nfds_t count, const char* waiter) {
  if (::poll(fds, count, -1) >= 0) return 1;
  if (errno == EINTR) return 0;
  std::fprintf(stderr, "v820-printer: %s stops, its wait failed: %s\n", waiter,
               std::strerror(errno));
  return -1;
}

int OpenUdp(const PrinterConfig& c) {
  return ListenInet(SOCK_DGRAM, c.address, c.udp_port);
}
int OpenTcp(const PrinterConfig& c) {
  return ListenInet(SOCK_STREAM, c.address, c.tcp_port);
}
int OpenUsb(const PrinterConfig& c) {
  return ListenUnix(c.usb_socket);
}
int OpenHid(const PrinterConfig& c) {
  return ListenUnix(c.hid_socket);
}

}  // namespace

// True after the full time, false as soon as the printer stops, so callers return on false. It
// takes the mutex itself and must not be called with it held.
bool Printer::State::Pause(int milliseconds) {
  if (milliseconds <= 0) return !stopping.load();
  std::unique_lock lock(mutex);
  return !stopped.wait_for(lock, RealTime(milliseconds), [this] { return stopping.load(); });
}

// Polls the link together with the wake pipe. Stop's byte is left in the pipe here, so that it
// wakes the other waiting threads too.
bool Printer::State::WaitReadable(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
  while (!stopping.load()) {
    const int ready = PollOnce(fds, 2, "a link");
    if (ready < 0) return false;
    if (ready == 0) continue;
    // Looked at before the link, so that stopping wins over data that is ready.
    if (fds[1].revents) return false;
    if (fds[0].revents) return true;
  }
  return false;
}

Printer::State::Wake Printer::State::WaitServer(int fd) {
  // The third descriptor tells of a restart. Its byte also stays in the pipe, as every server has
  // to see it; ServeRestarts takes it out at the end.
  pollfd fds[3] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}, {restart_wake[0], POLLIN, 0}};
  while (!stopping.load()) {
    const int ready = PollOnce(fds, 3, "a server");
    if (ready < 0) return Wake::Stop;
    if (ready == 0) continue;
    if (fds[1].revents) return Wake::Stop;
    if (fds[2].revents) {
      std::lock_guard lock(mutex);
      // Once the restart has ended its byte is gone.
      if (restarting) return Wake::Restart;
    }
    if (fds[0].revents) return Wake::Readable;
  }
  return Wake::Stop;
}

// Called by a server thread on Wake::Restart, without the mutex. It returns true with a fresh
// listener in *fd, or false when the printer stops.
bool Printer::State::SitOutRestart(int* fd, int (*open)(const PrinterConfig&)) {
  ::close(*fd);
  *fd = -1;
  {
    std::unique_lock lock(mutex);
    // ServeRestarts waits for this count to reach server_count, so a server that did not report
    // here would hold up the end of the restart.
    ++servers_down;
    stopped.notify_all();
    stopped.wait(lock, [this] { return stopping.load() || !restarting; });
  }
  // An open that fails is tried again every 100 ms. The server counts as down until it succeeds,
  // which keeps WaitUntilAnswering waiting.
  while (!stopping.load() && (*fd = open(config)) < 0)
    if (!Pause(100)) return false;
  std::lock_guard lock(mutex);
  --servers_down;
  stopped.notify_all();
  return !stopping.load();
}

// The caller holds the mutex. A restart asked for while one lasts changes nothing and is not
// counted.
void Printer::State::BeginRestart() {
  if (restarting) return;
  // The first flag lasts for the whole restart; the second only hands it to ServeRestarts, which
  // clears it at once.
  restarting = restart_requested = true;
  ++restarts;
  handler.Restarted();
  restart_forever = restart_ms == kRestartNever;
  restart_begin = std::chrono::steady_clock::now();
  restart_end = restart_begin + RealTime(restart_ms);
  // Each link reads what it has received and then finds its end.
  for (Link& link : links)
    if (link.fd >= 0) ::shutdown(link.fd, SHUT_RD);
  (void)!::write(restart_wake[1], "r", 1);
  stopped.notify_all();
}

// Holds the mutex except while it waits, so the flags change together for the other threads.
void Printer::State::ServeRestarts() {
  std::unique_lock lock(mutex);
  while (!stopping.load()) {
    stopped.wait(lock, [this] { return stopping.load() || restart_requested; });
    if (stopping.load()) return;
    restart_requested = false;
    // Every server is down before the restart can end.
    stopped.wait(lock, [this] { return stopping.load() || servers_down == server_count; });
    // SetRestartMs may change the end while the restart lasts.
    while (!stopping.load() &&
           (restart_forever || std::chrono::steady_clock::now() < restart_end)) {
      // Both waits also end early on a notify, and the loop then looks at the end again. That is
      // how SetRestartMs can shorten, lengthen or end a restart without limit.
      if (restart_forever)
        stopped.wait(lock);
      else
        stopped.wait_until(lock, restart_end);
    }
    if (stopping.load()) return;
    char drain[16];
    // The pipe does not block, so the read fails once it is empty and the loop ends. With a byte
    // left in it, each later poll of the servers would return at once.
    while (::read(restart_wake[0], drain, sizeof drain) > 0) {
    }
    restarting = false;
    stopped.notify_all();
  }
}

// Under the mutex because the random generator is shared by the threads and moves on with each
// plan.
ReplyPlan Printer::State::Plan(Bytes reply) {
  std::lock_guard lock(mutex);
  return PlanReply(config, fault.load(), std::move(reply), &random);
}

// Numbers are padded to four digits and each is used once: when next_job is 7 the name is
// job-0007.bin and the next is job-0008.bin. From 10000 on the name grows longer.
std::string Printer::State::NextJobName() {
  std::lock_guard lock(mutex);
  char name[32];
  std::snprintf(name, sizeof name, "job-%04d.bin", next_job++);
  return name;
}

// The path is listed before the notify, so WaitForJobFiles finds it when it wakes.
void Printer::State::JobEnded(const std::string& path) {
  {
    std::lock_guard lock(mutex);
    job_files.push_back(path);
  }
  job_ended.notify_all();
}

void Printer::State::ServeUdp() {
  // A longer datagram is cut to this size by recvfrom.
  uint8_t buffer[2048];
  for (Wake w; (w = WaitServer(udp_fd)) != Wake::Stop;) {
    if (w == Wake::Restart) {
      if (!SitOutRestart(&udp_fd, OpenUdp)) return;
      continue;
    }
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t n =
        ::recvfrom(udp_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) continue;
    Bytes request(buffer, buffer + n);
    {
      // Kept even when no answer follows. The lock ends with this block, as Identity and Plan take
      // the same mutex themselves.
      std::lock_guard lock(mutex);
      udp_requests.push_back(request);
    }
    std::optional<Bytes> reply = AnswerNetConfig(config, Identity(), request);
    if (!reply) continue;
    ReplyPlan plan = Plan(std::move(*reply));
    if (!Pause(plan.delay_ms)) return;
    for (size_t i = 0; i < plan.parts.size(); ++i) {
      // The parts after the first each wait split_ms, and each part leaves as its own datagram.
      if (i && !Pause(config.split_ms)) return;
      ::sendto(udp_fd, plan.parts[i].data(), plan.parts[i].size(), 0,
               reinterpret_cast<sockaddr*>(&from), length);
    }
  }
}

// The listener is passed by pointer because SitOutRestart puts a new descriptor in its place;
// `open` makes that one and `serve` runs a link until it ends.
void Printer::State::Accept(int* listener, int (*open)(const PrinterConfig&),
                            void (State::*serve)(int fd)) {
  for (Wake w; (w = WaitServer(*listener)) != Wake::Stop;) {
    if (w == Wake::Restart) {
      if (!SitOutRestart(listener, open)) return;
      continue;
    }
    int fd = ::accept4(*listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex);
    // A restart has begun since the poll: the link is dropped with the others.
    if (restarting) {
      ::close(fd);
      continue;
    }
    // Links that have ended are joined as new ones come.
    for (auto it = links.begin(); it != links.end();) {
      // A thread sets done after its last use of the mutex, so joining it here with the mutex held
      // cannot deadlock.
      if (!it->done.load()) {
        ++it;
        continue;
      }
      it->thread.join();
      it = links.erase(it);
    }
    Link& link = links.emplace_back();
    link.fd = fd;
    // The thread keeps a reference to its entry, so entries must not move while it runs.
    link.thread = std::thread([this, serve, fd, &link] {
      (this->*serve)(fd);
      {
        std::lock_guard guard(mutex);
        // Cleared before the close: otherwise BeginRestart could shut down an unrelated descriptor
        // that got the same number.
        link.fd = -1;
      }
      ::close(fd);
      link.done = true;
    });
  }
}

Printer::Printer(PrinterConfig config) : state_(std::make_unique<State>(std::move(config))) {}

Printer::~Printer() {
  Stop();
}

const PrinterConfig& Printer::config() const {
  return state_->config;
}

// After a false return some descriptors may be open; Stop, which the destructor calls, closes
// them.
bool Printer::Start() {
  State& s = *state_;
  if (!s.Load()) return false;
  if (::pipe2(s.wake, O_CLOEXEC) < 0 || ::pipe2(s.restart_wake, O_CLOEXEC | O_NONBLOCK) < 0)
    return false;
  s.udp_fd = OpenUdp(s.config);
  s.tcp_fd = OpenTcp(s.config);
  if (s.udp_fd < 0 || s.tcp_fd < 0) return false;
  if (!s.config.usb_socket.empty() && (s.usb_fd = OpenUsb(s.config)) < 0) return false;
  if (!s.config.hid_socket.empty() && (s.hid_fd = OpenHid(s.config)) < 0) return false;
  // Set before the restarter runs, as it compares servers_down with it. UDP and TCP always count:
  // with a USB socket and no HID socket it is 3.
  s.server_count = 2 + (s.usb_fd >= 0) + (s.hid_fd >= 0);
  s.restarter = std::thread([&s] { s.ServeRestarts(); });
  s.servers.emplace_back([&s] { s.ServeUdp(); });
  s.servers.emplace_back([&s] { s.Accept(&s.tcp_fd, OpenTcp, &State::ServeTcp); });
  if (s.usb_fd >= 0)
    s.servers.emplace_back([&s] { s.Accept(&s.usb_fd, OpenUsb, &State::ServeUsb); });
  if (s.hid_fd >= 0)
    s.servers.emplace_back([&s] { s.Accept(&s.hid_fd, OpenHid, &State::ServeHid); });
  return true;
}

// Works after a Start that failed midway and may be called twice, as it skips what was not opened
// or is already closed.
void Printer::Stop() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    // Set under the mutex so that a thread between its check and its wait cannot miss the notify.
    s.stopping = true;
  }
  s.stopped.notify_all();
  if (s.wake[1] >= 0) (void)!::write(s.wake[1], "x", 1);
  for (std::thread& t : s.servers) t.join();
  s.servers.clear();
  // The restarter goes after the servers. The mutex is free during all these joins, because the
  // ending threads need it.
  if (s.restarter.joinable()) s.restarter.join();
  // Accepting has ended: the list of links no longer grows.
  for (State::Link& link : s.links) link.thread.join();
  s.links.clear();
  for (int* fd : {&s.udp_fd, &s.tcp_fd, &s.usb_fd, &s.hid_fd, &s.wake[0], &s.wake[1],
                  &s.restart_wake[0], &s.restart_wake[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  for (const std::string& path : {s.config.usb_socket, s.config.hid_socket})
    if (!path.empty()) ::unlink(path.c_str());
}

void Printer::SetFault(Fault fault) {
  state_->fault = fault;
}

// Queued replies are handed out oldest first, one for each command that TakeReply gets, in one
// line with the HID reports.
void Printer::QueueReply(Bytes reply) {
  std::lock_guard lock(state_->mutex);
  state_->replies.push_back({std::move(reply), false});
}

void Printer::QueueHidReport(Bytes report) {
  std::lock_guard lock(state_->mutex);
  state_->replies.push_back({std::move(report), true});
}

std::vector<Bytes> Printer::Commands() const {
  std::lock_guard lock(state_->mutex);
  return state_->commands;
}

std::vector<Bytes> Printer::HidReports() const {
  std::lock_guard lock(state_->mutex);
  return state_->hid_reports;
}

std::vector<Bytes> Printer::UdpRequests() const {
  std::lock_guard lock(state_->mutex);
  return state_->udp_requests;
}

std::vector<std::string> Printer::JobFiles() const {
  std::lock_guard lock(state_->mutex);
  return state_->job_files;
}

// Returns whatever is listed when the wait ends: fewer than count after a time-out, perhaps more
// than count otherwise.
std::vector<std::string> Printer::WaitForJobFiles(size_t count, int timeout_ms) const {
  std::unique_lock lock(state_->mutex);
  state_->job_ended.wait_for(lock, RealTime(timeout_ms),
                             [this, count] { return state_->job_files.size() >= count; });
  return state_->job_files;
}

// Opened at its end so that the position gives the size. A file that cannot be read gives the same
// empty result as an empty one.
Bytes JobFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  Bytes bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return in ? bytes : Bytes{};
}

int Printer::OpenLinks() const {
  std::lock_guard lock(state_->mutex);
  int open = 0;
  // Ended links stay in the list until the next accept or Stop, so the list's size would count too
  // many.
  for (const State::Link& link : state_->links) open += link.done.load() ? 0 : 1;
  return open;
}

}  // namespace v820sim
