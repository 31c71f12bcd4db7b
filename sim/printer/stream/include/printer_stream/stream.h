// Reads a printer data stream back: its ESC packets, the panels they carry with their planes,
// and the cards (one per end-of-page packet) and card sides those panels belong to. Every
// reader refuses what it cannot parse with an Error that says where and why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim::stream {

// Command bytes of the packets.
enum class Command : uint8_t {
  kSideStart = 0x50,      // 'P', flag 1 for the back
  kJobParameters = 0x80,  // card type at the start of the sides, end of job
  kTransfer = 0x54,       // 'T'
  kRetransfer = 0x52,     // 'R'
  kPanelData = 0x44,      // 'D', a panel header and its plane
  kLaminator = 0x81,
  kEndOfPage = 0x45,  // 'E', ejects the card
  kPacketI = 0x49,
  kPacketS = 0x53,
  kAreaC = 0x43,
  kAreaM = 0x4D,
  kPacketN = 0x4E,
};

struct Error {
  size_t offset = 0;  // in the stream
  std::string message;
};

struct Packet {
  size_t offset = 0;  // of its escape byte in the stream
  Command command{};
  uint8_t flag = 0;
  uint8_t parameter = 0;
  std::vector<uint8_t> body;
};

// Splits the stream into packets. Zero bytes between packets are padding and skipped.
bool ReadPackets(std::span<const uint8_t> bytes, std::vector<Packet>& packets, Error& error);

// The body of a job-parameter packet.
struct JobParameters {
  uint8_t cardType = 0;
  uint8_t jobEnd = 0;  // 1 on the packet that closes the job
};
bool ReadJobParameters(const Packet& packet, JobParameters& out, Error& error);

// The body of a laminator packet.
struct Laminator {
  uint8_t left = 0;
  uint8_t right = 0;
};
bool ReadLaminator(const Packet& packet, Laminator& out, Error& error);

struct PanelHeader {
  std::string name;  // up to eight characters
  uint8_t face = 0;  // 1 or 2
  int16_t width = 0;
  int16_t height = 0;
  uint8_t ribbon = 0;
  uint8_t mode = 0;
  int16_t firstLine = 0;
  bool compressed = false;
  uint32_t dataLength = 0;  // plane bytes in the stream (the packed length when compressed)
};

struct Panel {
  PanelHeader header;
  // The plane's rows as the printer uses them, width bytes each, unpacked; at most height rows.
  std::vector<uint8_t> plane;
};

// A 'D' packet's header and plane.
bool ReadPanel(const Packet& packet, Panel& out, Error& error);

// The panels of one card face, in stream order.
struct Side {
  uint8_t face = 0;
  std::vector<Panel> panels;
};

struct Card {
  std::vector<Packet> packets;  // from the first packet after the previous card on
  std::vector<Side> sides;      // a new side begins where the panels' face changes
  bool ejected = false;         // ended by an end-of-page packet
};

struct Stream {
  std::vector<Packet> packets;
  // Every card ended by 'E', and a last one that is not when side-start or panel packets
  // follow the last 'E'.
  std::vector<Card> cards;
};

bool ReadStream(std::span<const uint8_t> bytes, Stream& out, Error& error);

}  // namespace sim::stream
