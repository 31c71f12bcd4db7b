// The USB endpoint of a printer that is switched off: every link it is given hangs up at once.
// `onLink` runs on its serving thread for each link, one per try to reach the printer.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace v820sim {

class HangingUpEndpoint {
 public:
  HangingUpEndpoint(const std::string& path, std::function<void()> onLink)
      : onLink_(std::move(onLink)) {
    listener_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (listener_ < 0 || path.size() >= sizeof(address.sun_path)) return;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ::unlink(path.c_str());
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0)
      return;
    listening_ = true;
    thread_ = std::thread([this] { Serve(); });
  }
  ~HangingUpEndpoint() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  HangingUpEndpoint(const HangingUpEndpoint&) = delete;
  HangingUpEndpoint& operator=(const HangingUpEndpoint&) = delete;

  bool Listening() const { return listening_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int link = ::accept(listener_, nullptr, nullptr);
      if (link < 0) continue;
      onLink_();
      ::close(link);
    }
  }

  std::function<void()> onLink_;
  int listener_ = -1;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace v820sim
