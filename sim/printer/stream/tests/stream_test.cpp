/*
 * Tests the reading of a whole printer stream from bytes built in memory. Small builders make
 * framed packets, with job, panel and LZO contents on top of them. The tests join these into
 * streams, pass them to ReadStream and check the packets, cards and sides that come back. A table
 * of damaged streams checks where the error is reported and what it says, as well as the refusal
 * itself.
 */
#include "printer_stream/stream.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <string>
#include <vector>

namespace sim::stream {
namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, const Bytes& more) {
  for (uint8_t b : more) out.push_back(b);
}

// Takes the announced length from the body and writes it low byte first, so a test gets a length
// that disagrees with the bytes only by changing the finished packet.
Bytes Packet(uint8_t command, uint8_t flag, uint8_t parameter, const Bytes& body) {
  const auto n = static_cast<uint32_t>(body.size());
  Bytes p = {0x1B,
             command,
             flag,
             parameter,
             static_cast<uint8_t>(n),
             static_cast<uint8_t>(n >> 8),
             static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 24)};
  Append(p, body);
  return p;
}

// Eight zero bytes suit the commands whose body has a fixed length of 8 and whose contents the
// test does not look at.
Bytes Fixed(uint8_t command, uint8_t flag = 0, uint8_t parameter = 0) {
  return Packet(command, flag, parameter, Bytes(8, 0));
}

Bytes JobParams(uint8_t cardType, uint8_t jobEnd) {
  return Packet(0x80, 0, 0, {'T', 'H', cardType, 'M', 'D', jobEnd, 0, 0});
}

// Puts the data after a 24-byte descriptor. Nothing is checked here, so that a test can ask for
// face 3, a negative width or more data than the area holds.
Bytes Panel(const char* name, uint8_t face, int16_t width, int16_t height, const Bytes& data,
            bool compressed = false, int16_t firstLine = 0) {
  Bytes body(24, 0);
  // A name of eight letters, such as HeatSeal, fills the field and leaves no zero behind it.
  for (int i = 0; i < 8 && name[i]; ++i) body[i] = static_cast<uint8_t>(name[i]);
  body[8] = 0xFF;
  body[9] = static_cast<uint8_t>(width);
  body[10] = static_cast<uint8_t>(width >> 8);
  body[11] = static_cast<uint8_t>(height);
  body[12] = static_cast<uint8_t>(height >> 8);
  body[13] = 5;  // ribbon
  body[14] = 1;  // mode
  body[15] = static_cast<uint8_t>(firstLine);
  body[16] = static_cast<uint8_t>(firstLine >> 8);
  body[17] = compressed ? 1 : 0;
  Append(body, data);
  return Packet(0x44, face, 0, body);
}

Bytes Lzo(const Bytes& raw) {
  EXPECT_EQ(lzo_init(), LZO_E_OK);
  // Room for LZO1X's worst case, in which data that does not compress grows a little: 12 raw bytes
  // get a buffer of 79.
  Bytes out(raw.size() + raw.size() / 16 + 67);
  std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint n = 0;
  EXPECT_EQ(lzo1x_1_compress(raw.data(), raw.size(), out.data(), &n, work.data()), LZO_E_OK);
  out.resize(n);
  return out;
}

TEST(PrinterStream, ReadsCardsSidesAndPanels) {
  const Bytes yellow = {1, 2, 3, 4, 5, 6, 7, 8};
  // 1200 equal bytes compress well, which the comparison of dataLength with the raw size below
  // relies on.
  const Bytes black(4 * 300, 0xFF);
  Bytes s;
  Append(s, Fixed('P'));
  Append(s, JobParams(7, 0));
  Append(s, Panel("Yellow", 1, 4, 2, yellow));
  Append(s, Panel("Black", 1, 4, 300, Lzo(black), true));
  Append(s, Bytes(5, 0));  // padding
  Append(s, Fixed('R', 0, 0));
  Append(s, Panel("HeatSeal", 2, 4, 1, {9, 9, 9, 9}));
  Append(s, Packet(0x81, 0, 0, {3, 10, 20, 0, 0, 0, 0, 0}));
  Append(s, Fixed('E'));
  Append(s, JobParams(0, 1));

  Stream stream;
  Error error;
  ASSERT_TRUE(ReadStream(s, stream, error)) << error.message << " at " << error.offset;
  // Ten pieces were appended, but the padding makes no packet. This also fixes the indexes used
  // below: 4 is the retransfer and 6 the laminator packet.
  ASSERT_EQ(stream.packets.size(), 9u);
  EXPECT_EQ(stream.packets[4].command, Command::kRetransfer);
  ASSERT_EQ(stream.cards.size(), 1u);  // the closing job packet makes no card
  const Card& card = stream.cards[0];
  EXPECT_TRUE(card.ejected);
  // The two panels for face 1 share a side, and the panel for face 2 gets one of its own.
  ASSERT_EQ(card.sides.size(), 2u);
  ASSERT_EQ(card.sides[0].panels.size(), 2u);
  EXPECT_EQ(card.sides[0].face, 1);
  EXPECT_EQ(card.sides[0].panels[0].header.name, "Yellow");
  EXPECT_EQ(card.sides[0].panels[0].plane, yellow);
  const PanelHeader& k = card.sides[0].panels[1].header;
  EXPECT_EQ(k.name, "Black");
  EXPECT_TRUE(k.compressed);
  // dataLength counts the bytes as sent, before unpacking, while the plane holds the unpacked
  // ones.
  EXPECT_LT(k.dataLength, black.size());
  EXPECT_EQ(k.ribbon, 5);
  EXPECT_EQ(k.mode, 1);
  EXPECT_EQ(card.sides[0].panels[1].plane, black);
  EXPECT_EQ(card.sides[1].face, 2);
  EXPECT_EQ(card.sides[1].panels[0].header.name, "HeatSeal");

  JobParameters job;
  ASSERT_TRUE(ReadJobParameters(stream.packets[1], job, error));
  EXPECT_EQ(job.cardType, 7);
  EXPECT_EQ(job.jobEnd, 0);
  ASSERT_TRUE(ReadJobParameters(stream.packets.back(), job, error));
  EXPECT_EQ(job.jobEnd, 1);
  Laminator laminator;
  ASSERT_TRUE(ReadLaminator(stream.packets[6], laminator, error));
  EXPECT_EQ(laminator.left, 10);
  EXPECT_EQ(laminator.right, 20);
}

TEST(PrinterStream, CardNotEjectedAtTheEndIsKept) {
  Bytes s;
  Append(s, Fixed('P', 1));
  Append(s, JobParams(0, 0));
  Stream stream;
  Error error;
  ASSERT_TRUE(ReadStream(s, stream, error)) << error.message;
  // No end-of-page packet was sent, so the card comes back as not ejected, and without a panel it
  // has no sides.
  ASSERT_EQ(stream.cards.size(), 1u);
  EXPECT_FALSE(stream.cards[0].ejected);
  EXPECT_TRUE(stream.cards[0].sides.empty());
  EXPECT_EQ(stream.packets[0].flag, 1);
}

// One damaged stream with the offset at which the packet or stray byte at fault begins, and a
// fragment that the error message must contain.
struct BadStream {
  const char* name;
  Bytes bytes;
  size_t offset;
  const char* message;
};

Bytes After(const Bytes& first, const Bytes& second) {
  Bytes s = first;
  Append(s, second);
  return s;
}

// The count must not exceed the size, or the subtraction would wrap.
Bytes Cut(Bytes s, size_t bytes) {
  s.resize(s.size() - bytes);
  return s;
}

Bytes Corrupt(Bytes s, size_t at, uint8_t value) {
  s[at] = value;
  return s;
}

TEST(PrinterStream, RefusesWhatItCannotParse) {
  const Bytes p = Fixed('P');
  const Bytes rows = Bytes(8, 1);
  // A fixed packet is 8 + 8 = 16 bytes long, so faults placed after one are reported at 16. In the
  // corrupted panel, position 16 is the 8-byte header plus body byte 8, the descriptor's mark. The
  // last case unpacks to 12 bytes where 4 x 2 leaves room for 8.
  const BadStream cases[] = {
      {"stray byte", After(p, {0x07}), 16, "escape byte"},
      {"short header", After(p, {0x1B, 'E', 0}), 16, "header cut short"},
      {"unknown command", Fixed('Z'), 0, "unknown command 0x5A"},
      {"fixed packet of another length", Packet('E', 0, 0, Bytes(4, 0)), 0, "body of 4 bytes"},
      {"body cut short", Cut(Fixed('E'), 1), 0, "body cut short"},
      {"job parameters without their letters", Packet(0x80, 0, 0, Bytes(8, 0)), 0,
       "not a job-parameter packet"},
      {"laminator of another kind", Packet(0x81, 0, 0, Bytes(8, 0)), 0, "not a laminator"},
      {"panel without its mark", Corrupt(Panel("Cyan", 1, 4, 2, rows), 16, 0), 0, "mark"},
      {"panel for face 3", Panel("Cyan", 3, 4, 2, rows), 0, "card face 3"},
      {"negative area", Panel("Cyan", 1, -4, 2, {}), 0, "panel area -4 x 2"},
      {"more bytes than the area", Panel("Cyan", 1, 4, 1, rows), 0, "longer than its area"},
      {"part of a row", Panel("Cyan", 1, 4, 2, {1, 2, 3}), 0, "whole number of rows"},
      {"broken LZO block", Panel("Cyan", 1, 4, 2, {0x55, 0x66, 0x77}, true), 0, "LZO error"},
      {"LZO block larger than the area", Panel("Cyan", 1, 4, 2, Lzo(Bytes(12, 1)), true), 0,
       "LZO error"},
  };
  for (const BadStream& c : cases) {
    Stream stream;
    Error error;
    EXPECT_FALSE(ReadStream(c.bytes, stream, error)) << c.name;
    EXPECT_EQ(error.offset, c.offset) << c.name;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.name << ": " << error.message;
  }
}

}  // namespace
}  // namespace sim::stream
