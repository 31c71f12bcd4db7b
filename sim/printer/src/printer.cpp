#include "v820sim/printer.h"

#include "protocol.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace v820sim {

struct Printer::State {
  explicit State(PrinterConfig c) : config(std::move(c)), fault(config.fault) {}

  PrinterConfig config;
  std::atomic<Fault> fault;
  std::atomic<bool> stopping{false};
  int udp_fd = -1;
  int hid_fd = -1;
  int wake[2] = {-1, -1};  // a byte on wake[1] ends every poll
  std::thread udp_thread;
  std::thread hid_thread;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  struct HidReply {
    Bytes bytes;
    bool framed;  // a report as it stands
  };
  std::deque<HidReply> hid_replies;
  std::vector<Bytes> hid_commands;
  std::vector<Bytes> hid_reports;
  std::vector<Bytes> udp_requests;
  std::mt19937 random{820};

  // Waits the fault's delay; false when the printer stops meanwhile.
  bool Delay() {
    if (fault.load() != Fault::Late) return true;
    std::unique_lock lock(mutex);
    return !stopped.wait_for(lock, std::chrono::milliseconds(config.late_ms),
                             [this] { return stopping.load(); });
  }

  bool WaitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
    while (!stopping.load()) {
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return false;
      if (fds[0].revents) return true;
    }
    return false;
  }

  void ServeUdp() {
    uint8_t buffer[2048];
    while (WaitReadable(udp_fd)) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      ssize_t n = ::recvfrom(udp_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                             &length);
      if (n < 0) continue;
      Bytes request(buffer, buffer + n);
      {
        std::lock_guard lock(mutex);
        udp_requests.push_back(request);
      }
      std::optional<Bytes> reply = AnswerNetConfig(config, request);
      Fault f = fault.load();
      if (!reply || f == Fault::Silent || !Delay()) continue;
      Bytes out;
      {
        std::lock_guard lock(mutex);
        out = ApplyFault(f, std::move(*reply), &random);
      }
      ::sendto(udp_fd, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  }

  void Answer(int client, const Bytes& command) {
    std::optional<HidReply> reply;
    {
      std::lock_guard lock(mutex);
      hid_commands.push_back(command);
      if (!hid_replies.empty()) {
        reply = std::move(hid_replies.front());
        hid_replies.pop_front();
      }
    }
    Fault f = fault.load();
    if (!reply || f == Fault::Silent || !Delay()) return;
    std::vector<Bytes> reports;
    {
      std::lock_guard lock(mutex);
      if (reply->framed) {
        reports.push_back(std::move(reply->bytes));
      } else if (f == Fault::Garbage) {
        Bytes report(config.hid_input_length, 0);
        for (uint8_t& b : report) b = static_cast<uint8_t>(random());
        report[1] = report[2] = 0xFF;  // a length no report can carry
        reports.push_back(std::move(report));
      } else {
        reports = FrameInputReports(ApplyFault(f, std::move(reply->bytes), &random),
                                    config.hid_input_length);
      }
    }
    for (const Bytes& r : reports) ::send(client, r.data(), r.size(), MSG_NOSIGNAL);
  }

  // Reads one report of a client; false when the client has gone.
  bool ReadReport(int client, HidCommandAssembler* assembler) {
    Bytes report(65536);
    ssize_t n = ::recv(client, report.data(), report.size(), 0);
    if (n <= 0) return false;
    std::vector<Bytes> complete;
    // The HID class passes on only whole output reports.
    if (static_cast<size_t>(n) != config.hid_output_length) return true;
    report.resize(static_cast<size_t>(n));
    {
      std::lock_guard lock(mutex);
      hid_reports.push_back(report);
    }
    if (!assembler->Add(report, &complete)) return true;
    for (const Bytes& command : complete) Answer(client, command);
    return true;
  }

  void ServeHid() {
    struct Client {
      int fd;
      HidCommandAssembler assembler;
    };
    std::vector<Client> clients;
    while (!stopping.load()) {
      std::vector<pollfd> fds = {{hid_fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[1].revents) break;
      for (size_t i = clients.size(); i-- > 0;) {
        if (!fds[i + 2].revents) continue;
        if (!ReadReport(clients[i].fd, &clients[i].assembler)) {
          ::close(clients[i].fd);
          clients.erase(clients.begin() + static_cast<long>(i));
        }
      }
      if (fds[0].revents) {
        int fd = ::accept4(hid_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) clients.push_back({fd, HidCommandAssembler(config.hid_output_length)});
      }
    }
    for (const Client& c : clients) ::close(c.fd);
  }
};

Printer::Printer(PrinterConfig config) : state_(std::make_unique<State>(std::move(config))) {}

Printer::~Printer() { Stop(); }

const PrinterConfig& Printer::config() const { return state_->config; }

bool Printer::Start() {
  State& s = *state_;
  if (::pipe2(s.wake, O_CLOEXEC) < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(s.config.udp_port);
  if (inet_pton(AF_INET, s.config.address.c_str(), &a.sin_addr) != 1) {
    std::fprintf(stderr, "v820-printer: not an IPv4 address: %s\n", s.config.address.c_str());
    return false;
  }
  s.udp_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int on = 1;
  ::setsockopt(s.udp_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (s.udp_fd < 0 || ::bind(s.udp_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    std::fprintf(stderr, "v820-printer: cannot serve UDP %s:%u: %s\n", s.config.address.c_str(),
                 s.config.udp_port, std::strerror(errno));
    return false;
  }
  if (!s.config.hid_socket.empty()) {
    sockaddr_un u{};
    u.sun_family = AF_UNIX;
    if (s.config.hid_socket.size() >= sizeof u.sun_path) return false;
    std::memcpy(u.sun_path, s.config.hid_socket.c_str(), s.config.hid_socket.size() + 1);
    ::unlink(u.sun_path);
    s.hid_fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (s.hid_fd < 0 || ::bind(s.hid_fd, reinterpret_cast<sockaddr*>(&u), sizeof u) < 0 ||
        ::listen(s.hid_fd, 4) < 0) {
      std::fprintf(stderr, "v820-printer: cannot serve HID at %s: %s\n", u.sun_path,
                   std::strerror(errno));
      return false;
    }
    s.hid_thread = std::thread([&s] { s.ServeHid(); });
  }
  s.udp_thread = std::thread([&s] { s.ServeUdp(); });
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
  if (s.udp_thread.joinable()) s.udp_thread.join();
  if (s.hid_thread.joinable()) s.hid_thread.join();
  for (int* fd : {&s.udp_fd, &s.hid_fd, &s.wake[0], &s.wake[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (!s.config.hid_socket.empty()) ::unlink(s.config.hid_socket.c_str());
}

void Printer::SetFault(Fault fault) { state_->fault = fault; }

void Printer::QueueHidReply(Bytes reply) {
  std::lock_guard lock(state_->mutex);
  state_->hid_replies.push_back({std::move(reply), false});
}

void Printer::QueueHidReport(Bytes report) {
  std::lock_guard lock(state_->mutex);
  state_->hid_replies.push_back({std::move(report), true});
}

std::vector<Bytes> Printer::HidReports() const {
  std::lock_guard lock(state_->mutex);
  return state_->hid_reports;
}

std::vector<Bytes> Printer::HidCommands() const {
  std::lock_guard lock(state_->mutex);
  return state_->hid_commands;
}

std::vector<Bytes> Printer::UdpRequests() const {
  std::lock_guard lock(state_->mutex);
  return state_->udp_requests;
}

}  // namespace v820sim
