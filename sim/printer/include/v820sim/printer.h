// The simulated V820 as the package sees it: it serves, on a loopback address of its own,
// UDP port 1901 (the network interface's search, read configuration and device information)
// and a HID endpoint (a SOCK_SEQPACKET Unix socket, one packet per report). Its own threads
// run from Start to Stop (or destruction). Fault modes make every failure path reachable.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace v820sim {

enum class Fault {
  None,
  Silent,   // answers nothing
  Late,     // answers after late_ms, past every time-out of the package
  Short,    // answers with the reply cut short
  Garbage,  // answers with random bytes
};

using Bytes = std::vector<uint8_t>;

struct PrinterConfig {
  std::string address = "127.0.0.1";  // serves UDP port 1901 here
  uint16_t udp_port = 1901;
  std::string hid_socket;  // empty: no HID endpoint
  uint16_t hid_input_length = 65;
  uint16_t hid_output_length = 65;
  std::array<uint8_t, 6> mac = {0x00, 0x1B, 0x49, 0x82, 0x00, 0x01};
  std::string account_word = "tevul";
  std::array<uint8_t, 256> identity = DefaultIdentity();
  size_t config_reply_length = 256;     // total length of the read-configuration reply
  size_t device_info_reply_length = 64;  // total length of the device-information reply
  Fault fault = Fault::None;
  int late_ms = 2500;

  // Ribbon 1, a duplex unit, every ribbon accepted, no laminator.
  static std::array<uint8_t, 256> DefaultIdentity();
};

class Printer {
 public:
  explicit Printer(PrinterConfig config);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Binds the endpoints and starts serving; false with a message on stderr when a socket
  // cannot be made.
  bool Start();
  void Stop();

  void SetFault(Fault fault);
  // The next HID command is answered with these bytes (in as many input reports as needed);
  // a command with nothing queued gets no answer.
  void QueueHidReply(Bytes reply);
  // The next HID command is answered with this input report as it stands.
  void QueueHidReport(Bytes report);
  // Every HID command received so far, whole, in order, and every output report.
  std::vector<Bytes> HidCommands() const;
  std::vector<Bytes> HidReports() const;
  // Every datagram received on UDP port 1901 so far.
  std::vector<Bytes> UdpRequests() const;

  const PrinterConfig& config() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The total length of the command that begins with these bytes: nullopt while more bytes are
// needed to tell, 0 for a command the printer does not know.
std::optional<size_t> CommandLength(const Bytes& head);

bool ParseFault(const std::string& text, Fault* fault);

}  // namespace v820sim
