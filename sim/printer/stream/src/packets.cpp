/*
 * Splits a printer byte stream into framed packets and decodes two of the small fixed bodies.
 * ReadPackets walks the bytes once, checks each header against a table of command shapes and
 * copies each body into its own Packet, so the decoders after it work on packets and not on the
 * stream. A decoder checks the command and the marker bytes of one packet and reports a failure at
 * that packet's offset in the stream.
 */
#include "stream_internal.h"

namespace sim::stream {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr size_t kHeaderBytes = 8;

// Body length of each command: fixed, or the least a panel packet holds.
struct CommandShape {
  Command command;
  uint32_t bodyLength;
  bool atLeast;
};

constexpr CommandShape kShapes[] = {
    {.command = Command::kSideStart, .bodyLength = 8, .atLeast = false},
    {.command = Command::kJobParameters, .bodyLength = 8, .atLeast = false},
    {.command = Command::kTransfer, .bodyLength = 8, .atLeast = false},
    {.command = Command::kRetransfer, .bodyLength = 8, .atLeast = false},
    {.command = Command::kPanelData, .bodyLength = 24, .atLeast = true},
    {.command = Command::kLaminator, .bodyLength = 8, .atLeast = false},
    {.command = Command::kEndOfPage, .bodyLength = 8, .atLeast = false},
    {.command = Command::kPacketI, .bodyLength = 8, .atLeast = false},
    {.command = Command::kPacketS, .bodyLength = 8, .atLeast = false},
    {.command = Command::kAreaC, .bodyLength = 24, .atLeast = false},
    {.command = Command::kAreaM, .bodyLength = 24, .atLeast = false},
    {.command = Command::kPacketN, .bodyLength = 40, .atLeast = false},
};

const CommandShape* ShapeOf(uint8_t command) {
  for (const CommandShape& shape : kShapes)
    if (static_cast<uint8_t>(shape.command) == command) return &shape;
  return nullptr;
}

}  // namespace

bool ReadPackets(std::span<const uint8_t> bytes, std::vector<Packet>& packets, Error& error) {
  // On failure the packets read before the bad one stay in the vector.
  packets.clear();
  size_t at = 0;
  while (at < bytes.size()) {
    // Zero bytes between packets are padding. Zeros inside a body do not come here, because the
    // body is stepped over whole.
    if (bytes[at] == 0) {
      ++at;
      continue;
    }
    if (bytes[at] != kEscape)
      return Fail(error, at, "expected a packet's escape byte, found " + Hex(bytes[at]));
    if (bytes.size() - at < kHeaderBytes) return Fail(error, at, "packet header cut short");
    const uint8_t* header = bytes.data() + at;
    const CommandShape* shape = ShapeOf(header[1]);
    if (!shape) return Fail(error, at, "unknown command " + Hex(header[1]));
    const uint32_t length = GetU32Le(header + 4);
    // Tested before the body's presence, so a wrong length is reported as such even when the
    // stream also ends early. A panel may announce 24 bytes or more, an end of page exactly 8.
    if (shape->atLeast ? length < shape->bodyLength : length != shape->bodyLength)
      return Fail(
          error, at,
          "command " + Hex(header[1]) + " with a body of " + std::to_string(length) + " bytes");
    // The header test above keeps this subtraction from wrapping below zero.
    if (bytes.size() - at - kHeaderBytes < length)
      return Fail(error, at,
                  "packet body cut short: " + std::to_string(length) + " bytes announced");
    Packet packet;
    packet.offset = at;
    packet.command = shape->command;
    packet.flag = header[2];
    packet.parameter = header[3];
    packet.body.assign(header + kHeaderBytes, header + kHeaderBytes + length);
    packets.push_back(std::move(packet));
    at += kHeaderBytes + length;
  }
  return true;
}

bool ReadJobParameters(const Packet& packet, JobParameters& out, Error& error) {
  const std::vector<uint8_t>& b = packet.body;
  // The size test must come before the indexing. The letters T, H, M, D surround the card type at
  // byte 2.
  if (packet.command != Command::kJobParameters || b.size() != 8 || b[0] != 'T' || b[1] != 'H' ||
      b[3] != 'M' || b[4] != 'D')
    return Fail(error, packet.offset, "not a job-parameter packet");
  out.cardType = b[2];
  out.jobEnd = b[5];
  return true;
}

bool ReadLaminator(const Packet& packet, Laminator& out, Error& error) {
  const std::vector<uint8_t>& b = packet.body;
  if (packet.command != Command::kLaminator || b.size() != 8 || b[0] != 3)
    return Fail(error, packet.offset, "not a laminator packet");
  out.left = b[1];
  out.right = b[2];
  return true;
}

}  // namespace sim::stream
