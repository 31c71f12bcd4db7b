// The simulated V820 as the package sees it. On a loopback address of its own it serves UDP
// port 1901 (the network interface's search, read configuration and device information) and
// TCP port 9100; when asked, a USB printer-class endpoint and a HID endpoint, each a
// SOCK_SEQPACKET Unix socket (the USB one carries its pipes as tagged packets, the HID one one
// report per packet). Its own threads run from Start to Stop (or destruction).
//
// Over TCP, the USB bulk pipes and HID reports it takes commands. It keeps every parameter
// group, information block and data record of the printer utility's commands, its service
// password and customer characters, and answers those commands as the printer does; the
// commands the utility only writes get no reply. Any other command is answered with its first
// three bytes and zeros, 40 bytes in all. A queued reply answers the next command in place of
// all that. The USB vendor get-command request and the network interface's device query get
// the identity block. Print data (ESC packets and any bytes that are no command) goes to one
// file per job: a job ends with its closing job-parameter packet or with the connection.
//
// Mode packets 1 and 2 frame maintenance printer-wide. After the post-write command, a new
// print head's serial number, and a control command (at the end of its frame), the printer
// restarts: it handles the bytes its links have received, drops every link and answers nothing
// on TCP, USB, HID and UDP for restart_ms. Fault modes and reply overrides make every failure
// path reachable; they change replies only, and a busy printer drops a command that gets no
// reply unapplied.
//
// Its time is the stand-in's one clock (V820_CLOCK_SCALE, or a test's ScopedClockScale): every
// delay and time-out below is in simulated milliseconds, so that it keeps its ratio to the
// package's own time-outs at any scale.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "v820sim/test_cards.h"

namespace v820sim {

enum class Fault {
  None,
  Silent,   // answers nothing
  Late,     // answers after late_ms, past every time-out of the package
  Short,    // answers with the reply cut short
  Garbage,  // answers with random bytes
  Busy,     // answers every command with the single byte 'E'
  Split,    // answers in two parts, split_ms apart
  Drop,     // drops the link when a command that gets a reply (or a request) arrives
};

using Bytes = std::vector<uint8_t>;

// The fields of the printer's 32-byte status block.
struct PrinterStatus {
  uint32_t main_status = 0x4D000000;
  uint32_t error_status = 0x45000000;    // no error
  uint32_t warning_status = 0x57000000;  // no warning
  int16_t head_temp = 2550;              // 1/100 degree Celsius
  int16_t heater_roller_temp = 17000;
  int16_t chassis_temp = 2630;
};

// The commands that begin with `prefix` are answered otherwise: with `reply`, with nothing, or
// as by a busy printer.
enum class OverrideKind { Reply, Silence, Busy };
struct ReplyOverride {
  Bytes prefix;
  OverrideKind kind = OverrideKind::Reply;
  Bytes reply;
};

inline constexpr int kRestartNever = -1;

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
  // The printer's memory, loaded at Start and saved on every change; empty: not kept.
  std::string state_file;
  std::string password = "000000";  // the service password of a printer fresh from the factory
  int restart_ms = 2000;            // how long a restart keeps the links down; kRestartNever
  std::vector<ReplyOverride> overrides;

  // Ribbon 1, a duplex unit, every ribbon accepted, no laminator.
  static std::array<uint8_t, 256> DefaultIdentity();
};

class Printer {
 public:
  explicit Printer(PrinterConfig config);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Loads the state file, binds the endpoints and starts serving; false with a message on
  // stderr when the state file cannot be read or a socket cannot be made.
  bool Start();
  void Stop();

  void SetFault(Fault fault);
  // The next command, on any link, is answered with these bytes (over HID in as many input
  // reports as needed) and not otherwise handled.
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
  // have passed.
  std::vector<std::string> WaitForJobFiles(size_t count, int timeout_ms) const;
  // The test cards printed so far, in order; WaitForTestCards once there are at least `count`
  // or `timeout_ms` have passed. Each picture is written into the job folder.
  std::vector<TestCardPrint> TestCards() const;
  std::vector<TestCardPrint> WaitForTestCards(size_t count, int timeout_ms) const;
  // Links (TCP connections, USB and HID clients) open now.
  int OpenLinks() const;

  // Replaces the override of the same prefix.
  void SetOverride(ReplyOverride rule);
  void ClearOverrides();
  void SetStatus(const PrinterStatus& status);
  void SetStatusBlock(const std::array<uint8_t, 32>& block);
  // Also makes group 5200 tell the identity's ribbon.
  void SetIdentity(const std::array<uint8_t, 256>& identity);
  // False, changing nothing, unless `digits` is six decimal digits.
  bool SetPassword(const std::string& digits);
  // The length of the restarts from now on and of one under way, which then ends that long
  // after it began (at once when that time has passed).
  void SetRestartMs(int milliseconds);

  // What broke the protocol so far: a control or post-write command outside mode packets 1
  // and 2, a group write of the wrong size.
  std::vector<std::string> ProtocolErrors() const;
  int Restarts() const;
  bool Restarting() const;
  // True once the printer answers again, false after timeout_ms.
  bool WaitUntilAnswering(int timeout_ms) const;

  const PrinterConfig& config() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The total length of the command that begins with these bytes: nullopt while more bytes are
// needed to tell, 0 for a command the printer does not know.
std::optional<size_t> CommandLength(const Bytes& head);

bool ParseFault(const std::string& text, Fault* fault);
// "PREFIX=REPLY", "PREFIX=silent" or "PREFIX=busy", the bytes in hexadecimal.
bool ParseOverride(const std::string& text, ReplyOverride* rule);

// The bytes of a job file the printer kept; empty when it cannot be read.
Bytes JobFileBytes(const std::string& path);

}  // namespace v820sim
