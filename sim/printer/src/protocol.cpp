/*
 * Works out the bytes the simulated printer sends back, without touching a socket or device.
 * AnswerNetConfig checks a datagram and hands it to one of three builders, each of which lays out
 * its fields and calls FrameNetPacket last. For printer commands, PlanReply turns a ready reply
 * into the parts a fault mode lets through. On the HID link, HidCommandAssembler cuts reports into
 * commands by CommandLength, and FrameInputReports cuts a reply into reports. Only the assembler
 * keeps bytes between calls.
 */
#include "protocol.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace v820sim {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kSearch = 0x01, kReadConfig = 0x03, kDeviceInfo = 0x06;
constexpr size_t kRequestLength = 22, kRecordLength = 36;

// The smallest frame is marker, length, command and checksum: FF 01 01 02 passes, since 4 - 3 = 1
// and 1 + 1 = 2. Once this holds, p[2] can be read.
bool Framed(const Bytes& p) {
  return p.size() >= 4 && p[0] == kMarker && p[1] == p.size() - 3 &&
         p.back() == NetChecksum(p.data(), p.size());
}

uint32_t Ipv4(const std::string& text) {
  in_addr a{};
  return inet_pton(AF_INET, text.c_str(), &a) == 1 ? ntohl(a.s_addr) : 0;
}

Bytes Packet(uint8_t command, size_t length) {
  Bytes p(length, 0);
  p[0] = kMarker;
  p[2] = command;
  return p;
}

Bytes DiscoveryRecord(const PrinterConfig& c) {
  Bytes p = Packet(kSearch, kRecordLength);
  uint32_t ip = Ipv4(c.address);
  // The address is stored last octet first.
  for (int i = 0; i < 4; ++i) p[5 + i] = static_cast<uint8_t>(ip >> (8 * i));
  std::copy(c.mac.begin(), c.mac.end(), p.begin() + 9);
  std::memcpy(p.data() + 15, "V820", 4);
  FrameNetPacket(&p);
  return p;
}

Bytes ConfigReply(const PrinterConfig& c) {
  Bytes p = Packet(kReadConfig, std::max<size_t>(c.config_reply_length, 4));
  // Payload: the interface's name, its address and MAC, then a running pattern.
  uint8_t payload[26] = {};
  // Cut to 16 bytes, "V820 Network Int", because the address starts at payload[16].
  std::memcpy(payload, "V820 Network Interface", 16);
  uint32_t ip = Ipv4(c.address);
  for (int i = 0; i < 4; ++i) payload[16 + i] = static_cast<uint8_t>(ip >> (8 * (3 - i)));
  std::memcpy(payload + 20, c.mac.data(), 6);
  // Stops one byte short of the end, which FrameNetPacket fills. Past the 26 payload bytes each
  // byte is its own index, 26, 27 and so on, wrapping at 256.
  for (size_t i = 3, k = 0; i + 1 < p.size(); ++i, ++k)
    p[i] = k < sizeof payload ? payload[k] : static_cast<uint8_t>(k);
  FrameNetPacket(&p);
  return p;
}

Bytes DeviceInfoReply(const PrinterConfig& c, const std::array<uint8_t, 256>& identity) {
  // At the upper limit of 256 the reply carries 252 of the identity bytes, the other four being
  // framing, and the length byte is 253.
  Bytes p = Packet(kDeviceInfo, std::clamp<size_t>(c.device_info_reply_length, 4, 256));
  std::copy(identity.begin(), identity.begin() + static_cast<long>(p.size() - 4), p.begin() + 3);
  FrameNetPacket(&p);
  return p;
}

}  // namespace

std::array<uint8_t, 256> PrinterConfig::DefaultIdentity() {
  std::array<uint8_t, 256> id{};
  std::memcpy(id.data(), "V820", 4);
  id[10] = 1;                                                    // ribbon code
  id[14] = 0x01;                                                 // duplex unit fitted
  // One bit a ribbon: three full bytes cover 0 to 23 and the five bits of 0x1F cover 24 to 28.
  for (int i = 0; i < 4; ++i) id[20 + i] = i < 3 ? 0xFF : 0x1F;  // ribbons 0..28
  id[33] = 0;                                                    // no laminator
  return id;
}

// Adds up everything but the marker and the last byte, modulo 256, so the result is the same
// whether or not the checksum is already in place.
uint8_t NetChecksum(const uint8_t* packet, size_t length) {
  unsigned sum = 0;
  for (size_t i = 1; i + 1 < length; ++i) sum += packet[i];
  return static_cast<uint8_t>(sum);
}

void FrameNetPacket(Bytes* packet) {
  (*packet)[1] = static_cast<uint8_t>(packet->size() - 3);
  // Comes after the length byte is set, because the sum covers it.
  packet->back() = NetChecksum(packet->data(), packet->size());
}

std::optional<Bytes> AnswerNetConfig(const PrinterConfig& c,
                                     const std::array<uint8_t, 256>& identity,
                                     const Bytes& request) {
  if (!Framed(request)) return std::nullopt;
  // A search is answered whatever the MAC address, as its four bytes have no room for one.
  if (request[2] == kSearch && request.size() == 4) return DiscoveryRecord(c);
  if (request.size() != kRequestLength) return std::nullopt;
  // A request for the all-zero MAC address is one for whichever interface it reaches.
  const bool anyInterface =
      std::all_of(request.begin() + 3, request.begin() + 9, [](uint8_t b) { return b == 0; });
  if (!anyInterface && !std::equal(c.mac.begin(), c.mac.end(), request.begin() + 3))
    return std::nullopt;
  // The word fills six bytes, padded with zeros; at most five characters are taken, so the sixth
  // byte stays zero. The request must carry it twice, at 9 and at 15.
  uint8_t word[6] = {};
  std::memcpy(word, c.account_word.data(), std::min<size_t>(c.account_word.size(), 5));
  if (std::memcmp(request.data() + 9, word, 6) != 0 ||
      std::memcmp(request.data() + 15, word, 6) != 0)
    return std::nullopt;
  if (request[2] == kReadConfig) return ConfigReply(c);
  if (request[2] == kDeviceInfo) return DeviceInfoReply(c, identity);
  return std::nullopt;
}

ReplyPlan PlanReply(const PrinterConfig& config, Fault fault, Bytes reply, std::mt19937* random) {
  ReplyPlan plan;
  switch (fault) {
    case Fault::None:
      plan.parts.push_back(std::move(reply));
      break;
    case Fault::Silent:
      break;
    case Fault::Late:
      plan.delay_ms = config.late_ms;
      plan.parts.push_back(std::move(reply));
      break;
    case Fault::Short:
      reply.resize(reply.size() / 2);
      plan.parts.push_back(std::move(reply));
      break;
    case Fault::Garbage:
      for (uint8_t& b : reply) b = static_cast<uint8_t>((*random)());
      if (!reply.empty()) reply[0] = 0x00;  // never a valid frame by chance
      plan.parts.push_back(std::move(reply));
      break;
    case Fault::Busy:
      plan.parts.push_back({'E'});
      break;
    case Fault::Split: {
      // The first part takes the odd byte: 5 bytes split into 3 and 2.
      const auto half = static_cast<long>((reply.size() + 1) / 2);
      plan.parts.emplace_back(reply.begin(), reply.begin() + half);
      plan.parts.emplace_back(reply.begin() + half, reply.end());
      break;
    }
    case Fault::Drop:
      plan.drop = true;
      break;
  }
  return plan;
}

Bytes DefaultReply(const Bytes& command) {
  Bytes reply(command.begin(),
              command.begin() + static_cast<long>(std::min<size_t>(3, command.size())));
  reply.resize(40, 0);
  return reply;
}

// The total length of the command that h begins: nullopt while too few bytes are there to tell,
// and 0 for a command this table does not hold.
std::optional<size_t> CommandLength(const Bytes& h) {
  if (h.size() < 2) return std::nullopt;
  switch (h[0]) {
    case 0x1C:
      if (h.size() < 5) return std::nullopt;
      return 8 + static_cast<size_t>(h[4]);
    case 0x1B:
      return h[1] == 0x49 ? std::optional<size_t>(16) : std::optional<size_t>(0);
    case 0x1D:
      switch (h[1]) {
        case 0x01:
        case 0x02:
          return 3;
        case 0x1A:
          return 10;
        case 0x54:
          return 4;
        case 0x03:
        case 0x52:
          if (h.size() < 3) return std::nullopt;
          return (h[1] == 0x03 && h[2] == 0x07) || (h[1] == 0x52 && h[2] == 0x09) ? 4 : 3;
        case 0x57:
          if (h.size() < 3) return std::nullopt;
          if (h[2] == 0x01) return 7;
          if (h[2] == 0x0D) return 11;
          if (h[2] == 0x06 || h[2] == 0x74) {
            if (h.size() < 5) return std::nullopt;
            // The count is low byte first: 10 01 in h[3] and h[4] gives 272, so 277 bytes in all.
            return 5 + static_cast<size_t>(h[3] | (h[4] << 8));
          }
          return 0;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

bool HidCommandAssembler::Add(const Bytes& report, std::vector<Bytes>* complete) {
  if (report.size() < 3 || report[0] != 0x80) return false;
  size_t chunk = (static_cast<size_t>(report[1]) << 8) | report[2];
  if (chunk > report.size() - 3 || chunk > static_cast<size_t>(output_length_ - 3)) return false;
  pending_.insert(pending_.end(), report.begin() + 3, report.begin() + 3 + chunk);
  // A command the printer does not know ends with the report that carries it.
  while (!pending_.empty()) {
    std::optional<size_t> length = CommandLength(pending_);
    if (!length) {
      // A report that is not full ends the command, so what has gathered goes out although its
      // length is still unknown; after a full report the rest is awaited.
      if (chunk < static_cast<size_t>(output_length_ - 3)) {
        complete->push_back(std::move(pending_));
        pending_.clear();
      }
      break;
    }
    if (*length == 0) {
      complete->push_back(std::move(pending_));
      pending_.clear();
      break;
    }
    // A command of known length waits for more reports even after a short one; bytes past its end
    // stay and begin the next command.
    if (pending_.size() < *length) break;
    complete->emplace_back(pending_.begin(), pending_.begin() + static_cast<long>(*length));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(*length));
  }
  return true;
}

std::vector<Bytes> FrameInputReports(const Bytes& reply, uint16_t input_length) {
  std::vector<Bytes> reports;
  const size_t room = input_length > 3 ? input_length - 3 : 0;
  size_t at = 0;
  // Runs at least once, so an empty reply still gives one report with a count of zero. With an
  // input_length of 64, 100 bytes go out as 61 and 39.
  do {
    size_t n = std::min(room, reply.size() - at);
    Bytes report(input_length, 0);
    report[1] = static_cast<uint8_t>(n >> 8);
    report[2] = static_cast<uint8_t>(n);
    std::copy(reply.begin() + static_cast<long>(at), reply.begin() + static_cast<long>(at + n),
              report.begin() + 3);
    reports.push_back(std::move(report));
    at += n;
  } while (at < reply.size() && room);
  return reports;
}

bool ParseFault(const std::string& text, Fault* fault) {
  static const struct {
    const char* name;
    Fault fault;
  } kFaults[] = {{"none", Fault::None},   {"silent", Fault::Silent},   {"late", Fault::Late},
                 {"short", Fault::Short}, {"garbage", Fault::Garbage}, {"busy", Fault::Busy},
                 {"split", Fault::Split}, {"drop", Fault::Drop}};
  for (const auto& f : kFaults)
    if (text == f.name) {
      *fault = f.fault;
      return true;
    }
  return false;
}

}  // namespace v820sim
