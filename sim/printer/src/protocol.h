// What the simulated printer answers, as pure functions of its configuration and a request.
#pragma once

#include "v820sim/printer.h"

#include <random>

namespace v820sim {

uint8_t NetChecksum(const uint8_t* packet, size_t length);
// Closes a packet: its length byte and its checksum.
void FrameNetPacket(Bytes* packet);

// The answer of the network interface to one datagram, or nullopt when it stays silent
// (a bad frame, another interface's MAC address, a wrong account word).
std::optional<Bytes> AnswerNetConfig(const PrinterConfig& config,
                                     const std::array<uint8_t, 256>& identity,
                                     const Bytes& request);

// What the printer sends for one reply as the fault mode changes it: the parts in order,
// split_ms apart, after a pause of delay_ms; or nothing and the link dropped.
struct ReplyPlan {
  std::vector<Bytes> parts;
  int delay_ms = 0;
  bool drop = false;
};
ReplyPlan PlanReply(const PrinterConfig& config, Fault fault, Bytes reply, std::mt19937* random);

// The answer to a command when no reply is queued.
Bytes DefaultReply(const Bytes& command);

// Gathers a command from output reports; a complete command comes out whole.
class HidCommandAssembler {
 public:
  explicit HidCommandAssembler(uint16_t output_length) : output_length_(output_length) {}
  // False for a report that is not a framed output report.
  bool Add(const Bytes& report, std::vector<Bytes>* complete);

 private:
  uint16_t output_length_;
  Bytes pending_;
};

// The input reports that carry a reply; each holds at most input_length - 3 bytes of it.
std::vector<Bytes> FrameInputReports(const Bytes& reply, uint16_t input_length);

}  // namespace v820sim
