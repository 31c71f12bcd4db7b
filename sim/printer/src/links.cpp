// The printer's links: a TCP connection to port 9100, a USB printer-class client and a HID
// client. Each runs on a thread of its own until the host or the printer ends it.
#include "command_stream.h"
#include "printer_state.h"
#include "protocol.h"

#include <sys/socket.h>

#include <algorithm>

namespace v820sim {
namespace {

// USB pipe tags, as the stand-in's USB printer class carries them.
constexpr uint8_t kBulkOut = 'W', kBulkIn = 'R', kControlRequest = 'V', kControlReply = 'C';
// Sent for each bulk-out packet read, so that the host's write completes only once the printer
// has taken its bytes.
constexpr uint8_t kBulkAck = 'A';

bool SendAll(int fd, const Bytes& bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool AcknowledgeBulkOut(int fd) { return SendAll(fd, Bytes{kBulkAck}); }

Bytes Tagged(uint8_t tag, const Bytes& payload) {
  Bytes packet(payload.size() + 1);
  packet[0] = tag;
  std::copy(payload.begin(), payload.end(), packet.begin() + 1);
  return packet;
}

}  // namespace

// A link's commands and print data, answered through `send`, which carries one part of a
// reply; false once the link is to end (dropped, or the printer stops).
class Printer::State::CommandLink {
 public:
  CommandLink(Printer::State& state, std::function<bool(const Bytes& part)> send)
      : state_(state),
        send_(std::move(send)),
        jobs_(
            state.config.job_dir, [&state] { return state.NextJobName(); },
            [&state](const std::string& path) { state.JobEnded(path); }),
        stream_({.command = [this](const Bytes& c) { open_ = open_ && Answer(c); },
                 .data = [this](const uint8_t* d, size_t n) { jobs_.Write(d, n); },
                 .job_end = [this] { jobs_.End(); }}) {}

  bool Feed(const uint8_t* bytes, size_t length) {
    stream_.Feed(bytes, length);
    return open_;
  }

 private:
  bool Answer(const Bytes& command) {
    Reply reply = state_.TakeReply(command);
    if (reply.none) return true;
    ReplyPlan plan = state_.Plan(std::move(reply.bytes));
    if (plan.drop || !state_.Pause(plan.delay_ms)) return false;
    for (size_t i = 0; i < plan.parts.size(); ++i)
      if ((i && !state_.Pause(state_.config.split_ms)) || !send_(plan.parts[i])) return false;
    return true;
  }

  Printer::State& state_;
  std::function<bool(const Bytes&)> send_;
  JobWriter jobs_;
  CommandStream stream_;
  bool open_ = true;
};

void Printer::State::ServeTcp(int fd) {
  const int born = RestartCount();
  CommandLink link(*this, [fd](const Bytes& part) { return SendAll(fd, part); });
  uint8_t buffer[16384];
  while (WaitReadable(fd)) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Bytes that reach a link after a restart dropped it are never served.
    if (n <= 0 || RestartCount() != born || !link.Feed(buffer, static_cast<size_t>(n))) return;
  }
}

void Printer::State::ServeUsb(int fd) {
  const int born = RestartCount();
  CommandLink link(*this, [fd](const Bytes& part) { return SendAll(fd, Tagged(kBulkIn, part)); });
  Bytes packet(64 * 1024 + 1);
  while (WaitReadable(fd)) {
    ssize_t n = ::recv(fd, packet.data(), packet.size(), 0);
    if (n <= 0 || RestartCount() != born) return;
    if (packet[0] == kBulkOut) {
      if (!AcknowledgeBulkOut(fd) || !link.Feed(packet.data() + 1, static_cast<size_t>(n - 1))) return;
    } else if (packet[0] == kControlRequest && n >= 3) {
      // The vendor get-command request: the identity block, as long as asked for. A control
      // transfer arrives whole, however slowly the printer sends it.
      const std::array<uint8_t, 256> identity = Identity();
      const size_t asked = std::min<size_t>(packet[1] | (packet[2] << 8), identity.size());
      ReplyPlan plan = Plan(Bytes(identity.begin(), identity.begin() + static_cast<long>(asked)));
      if (plan.drop) return;
      if (plan.parts.empty()) continue;
      if (!Pause(plan.delay_ms + (plan.parts.size() > 1 ? config.split_ms : 0))) return;
      Bytes reply;
      for (const Bytes& part : plan.parts) reply.insert(reply.end(), part.begin(), part.end());
      if (!SendAll(fd, Tagged(kControlReply, reply))) return;
    }
  }
}

void Printer::State::ServeHid(int fd) {
  const int born = RestartCount();
  HidCommandAssembler assembler(config.hid_output_length);
  Bytes report(65536);
  while (WaitReadable(fd)) {
    ssize_t n = ::recv(fd, report.data(), report.size(), 0);
    if (n <= 0 || RestartCount() != born) return;
    // The HID class passes on only whole output reports.
    if (static_cast<size_t>(n) != config.hid_output_length) continue;
    Bytes whole(report.begin(), report.begin() + n);
    {
      std::lock_guard lock(mutex);
      hid_reports.push_back(whole);
    }
    std::vector<Bytes> complete;
    if (!assembler.Add(whole, &complete)) continue;
    for (const Bytes& command : complete) {
      Reply reply = TakeReply(command);
      if (reply.none) continue;
      if (reply.framed) {
        if (!SendAll(fd, reply.bytes)) return;
        continue;
      }
      ReplyPlan plan = Plan(std::move(reply.bytes));
      if (plan.drop || !Pause(plan.delay_ms)) return;
      for (size_t i = 0; i < plan.parts.size(); ++i) {
        if (i && !Pause(config.split_ms)) return;
        std::vector<Bytes> reports = FrameInputReports(plan.parts[i], config.hid_input_length);
        // Garbage over HID: a report whose length field no report can carry.
        if (fault.load() == Fault::Garbage) reports.front()[1] = reports.front()[2] = 0xFF;
        for (const Bytes& r : reports)
          if (!SendAll(fd, r)) return;
      }
    }
  }
}

}  // namespace v820sim
