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

#include <chrono>
#include <cstdio>
#include <cstring>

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

int ListenUnix(const std::string& path) {
  sockaddr_un u{};
  u.sun_family = AF_UNIX;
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

}  // namespace

bool Printer::State::Pause(int milliseconds) {
  if (milliseconds <= 0) return !stopping.load();
  std::unique_lock lock(mutex);
  return !stopped.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return stopping.load(); });
}

bool Printer::State::WaitReadable(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
  while (!stopping.load()) {
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return false;
    if (fds[0].revents) return true;
  }
  return false;
}

Printer::State::Reply Printer::State::TakeReply(const Bytes& command) {
  std::lock_guard lock(mutex);
  commands.push_back(command);
  if (replies.empty()) return {DefaultReply(command), false};
  Reply reply = std::move(replies.front());
  replies.pop_front();
  return reply;
}

ReplyPlan Printer::State::Plan(Bytes reply) {
  std::lock_guard lock(mutex);
  return PlanReply(config, fault.load(), std::move(reply), &random);
}

std::string Printer::State::NextJobName() {
  std::lock_guard lock(mutex);
  char name[32];
  std::snprintf(name, sizeof name, "job-%04d.bin", next_job++);
  return name;
}

void Printer::State::JobEnded(const std::string& path) {
  {
    std::lock_guard lock(mutex);
    job_files.push_back(path);
  }
  job_ended.notify_all();
}

void Printer::State::ServeUdp() {
  uint8_t buffer[2048];
  while (WaitReadable(udp_fd)) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t n =
        ::recvfrom(udp_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) continue;
    Bytes request(buffer, buffer + n);
    {
      std::lock_guard lock(mutex);
      udp_requests.push_back(request);
    }
    std::optional<Bytes> reply = AnswerNetConfig(config, request);
    if (!reply) continue;
    ReplyPlan plan = Plan(std::move(*reply));
    if (!Pause(plan.delay_ms)) return;
    for (size_t i = 0; i < plan.parts.size(); ++i) {
      if (i && !Pause(config.split_ms)) return;
      ::sendto(udp_fd, plan.parts[i].data(), plan.parts[i].size(), 0,
               reinterpret_cast<sockaddr*>(&from), length);
    }
  }
}

void Printer::State::Accept(int listener, void (State::*serve)(int fd)) {
  while (WaitReadable(listener)) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex);
    // Links that have ended are joined as new ones come.
    for (auto it = links.begin(); it != links.end();) {
      if (!it->done.load()) {
        ++it;
        continue;
      }
      it->thread.join();
      it = links.erase(it);
    }
    Link& link = links.emplace_back();
    link.thread = std::thread([this, serve, fd, &link] {
      (this->*serve)(fd);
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

bool Printer::Start() {
  State& s = *state_;
  if (::pipe2(s.wake, O_CLOEXEC) < 0) return false;
  s.udp_fd = ListenInet(SOCK_DGRAM, s.config.address, s.config.udp_port);
  s.tcp_fd = ListenInet(SOCK_STREAM, s.config.address, s.config.tcp_port);
  if (s.udp_fd < 0 || s.tcp_fd < 0) return false;
  if (!s.config.usb_socket.empty() && (s.usb_fd = ListenUnix(s.config.usb_socket)) < 0)
    return false;
  if (!s.config.hid_socket.empty() && (s.hid_fd = ListenUnix(s.config.hid_socket)) < 0)
    return false;
  s.servers.emplace_back([&s] { s.ServeUdp(); });
  s.servers.emplace_back([&s] { s.Accept(s.tcp_fd, &State::ServeTcp); });
  if (s.usb_fd >= 0) s.servers.emplace_back([&s] { s.Accept(s.usb_fd, &State::ServeUsb); });
  if (s.hid_fd >= 0) s.servers.emplace_back([&s] { s.Accept(s.hid_fd, &State::ServeHid); });
  return true;
}

void Printer::Stop() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.stopped.notify_all();
  if (s.wake[1] >= 0) (void)!::write(s.wake[1], "x", 1);
  for (std::thread& t : s.servers) t.join();
  s.servers.clear();
  // Accepting has ended: the list of links no longer grows.
  for (State::Link& link : s.links) link.thread.join();
  s.links.clear();
  for (int* fd : {&s.udp_fd, &s.tcp_fd, &s.usb_fd, &s.hid_fd, &s.wake[0], &s.wake[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  for (const std::string& path : {s.config.usb_socket, s.config.hid_socket})
    if (!path.empty()) ::unlink(path.c_str());
}

void Printer::SetFault(Fault fault) {
  state_->fault = fault;
}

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

std::vector<std::string> Printer::WaitForJobFiles(size_t count, int timeout_ms) const {
  std::unique_lock lock(state_->mutex);
  state_->job_ended.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this, count] { return state_->job_files.size() >= count; });
  return state_->job_files;
}

int Printer::OpenLinks() const {
  std::lock_guard lock(state_->mutex);
  int open = 0;
  for (const State::Link& link : state_->links) open += link.done.load() ? 0 : 1;
  return open;
}

}  // namespace v820sim
