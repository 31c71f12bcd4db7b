// The simulated V820 as the package sees it. On a loopback address of its own it serves UDP
// port 1901 (the network interface's search, read configuration and device information) and
// TCP port 9100; when asked, a USB printer-class endpoint and a HID endpoint, each a
// SOCK_SEQPACKET Unix socket (the USB one carries its pipes as tagged packets, the HID one one
// report per packet). Its own threads run from Start to Stop (or destruction).
//
// Over TCP, the USB bulk pipes and HID reports it takes commands and answers each with one
// reply: the next queued one, else the command's first three bytes and zeros, 40 bytes in
// all. The USB vendor get-command request gets the identity block. Print data (ESC packets
// and any bytes that are no command) goes to one file per job: a job ends with its closing
// job-parameter packet or with the connection. Fault modes make every failure path reachable.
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
  Busy,     // answers every command with the single byte 'E'
  Split,    // answers in two parts, split_ms apart
  Drop,     // drops the link when a command (or a request) arrives
};

using Bytes = std::vector<uint8_t>;

struct PrinterConfig {
  std::string address = "127.0.0.1";  // serves UDP port 1901 and TCP port 9100 here
  uint16_t udp_port = 1901;
  uint16_t tcp_port = 9100;
  std::string usb_socket;  // empty: no USB endpoint
  std::string hid_socket;  // empty: no HID endpoint
  uint16_t hid_input_length = 65;
  uint16_t hid_output_length = 65;
  std::array<uint8_t, 6> mac = {0x00, 0x1B, 0x49, 0x82, 0x00, 0x01};
  std::string account_word = "tevul";
  std::array<uint8_t, 256> identity = DefaultIdentity();
  size_t config_reply_length = 256;      // total length of the read-configuration reply
  size_t device_info_reply_length = 64;  // total length of the device-information reply
  std::string job_dir;                   // where print jobs are written; empty: they are not kept
  Fault fault = Fault::None;
  int late_ms = 2500;
  int split_ms = 300;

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
  // The next command, on any link, is answered with these bytes (over HID in as many input
  // reports as needed).
  void QueueReply(Bytes reply);
  // The next command is answered with this HID input report as it stands.
  void QueueHidReport(Bytes report);
  // Every command received so far, whole, in order, on any link; every HID output report.
  std::vector<Bytes> Commands() const;
  std::vector<Bytes> HidReports() const;
  // Every datagram received on UDP port 1901 so far.
  std::vector<Bytes> UdpRequests() const;
  // The files of the jobs that have ended, in order.
  std::vector<std::string> JobFiles() const;
  // The files of the jobs that have ended, once there are at least `count` or `timeout_ms`
  // (real time) has passed.
  std::vector<std::string> WaitForJobFiles(size_t count, int timeout_ms) const;
  // Links (TCP connections, USB and HID clients) open now.
  int OpenLinks() const;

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
