/*
 * Exercises the protocol functions on byte vectors held in memory, opening no socket or device. A
 * command's length is found from its first bytes, the HID assembler uses such lengths to cut whole
 * commands out of a run of reports, and the network configuration answer is made from a request
 * packet. The assembler keeps unfinished bytes between calls, so its reports must be added in
 * order.
 */
#include "protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace v820sim {
namespace {

// Lays out a 65-byte report as 0x80, the chunk's size high byte first, the chunk, then zeros. The
// chunk must fit in length - 3 bytes, 62 by default.
Bytes Report(const Bytes& chunk, uint16_t length = 65) {
  Bytes r(length, 0);
  r[0] = 0x80;
  r[1] = static_cast<uint8_t>(chunk.size() >> 8);
  r[2] = static_cast<uint8_t>(chunk.size());
  std::copy(chunk.begin(), chunk.end(), r.begin() + 3);
  return r;
}

TEST(SimCommandLength, KnowsEachFamily) {
  // No value means the head is too short to tell the length, while 0 means no known family begins
  // so. A group write takes its size from byte 4: 0x20 is 32 data bytes, plus 8 of header gives
  // 40.
  struct Case {
    Bytes head;
    std::optional<size_t> length;
  } cases[] = {
      {{0x1C, 0x41, 0x50, 0x00, 0x00}, 8},
      {{0x1C, 0x77, 0x13, 0x89, 0x20}, 40},
      {{0x1C, 0xAA, 0x80, 0x00, 0x10}, 24},
      {{0x1C, 0x41}, std::nullopt},
      {{0x1D, 0x52, 0x09}, 4},
      {{0x1D, 0x52, 0x82}, 3},
      {{0x1D, 0x57, 0x06, 0x08, 0x00}, 13},
      {{0x1D, 0x57, 0x0D}, 11},
      {{0x1D, 0x1A, 0x1B}, 10},
      {{0x1B, 0x49}, 16},
      {{0x42, 0x42}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLength(c.head), c.length);
}

TEST(SimHidAssembler, JoinsACommandAcrossReportsAndSplitsTwoInOne) {
  HidCommandAssembler assembler(65);
  // The command is 8 + 64 = 72 bytes, so the first report carries 62 of them and the second the
  // last 10.
  Bytes group = {0x1C, 0x77, 0x13, 0x89, 0x40, 0, 0, 0};
  for (int i = 0; i < 0x40; ++i) group.push_back(static_cast<uint8_t>(i));
  std::vector<Bytes> complete;
  ASSERT_TRUE(assembler.Add(Report(Bytes(group.begin(), group.begin() + 62)), &complete));
  EXPECT_TRUE(complete.empty());
  ASSERT_TRUE(assembler.Add(Report(Bytes(group.begin() + 62, group.end())), &complete));
  ASSERT_EQ(complete.size(), 1u);
  EXPECT_EQ(complete[0], group);
  complete.clear();
  ASSERT_TRUE(assembler.Add(Report({0x1D, 0x01, 0x30, 0x1D, 0x02, 0x40}), &complete));
  EXPECT_EQ(complete, (std::vector<Bytes>{{0x1D, 0x01, 0x30}, {0x1D, 0x02, 0x40}}));
  // A report of zeros lacks the leading 0x80 and is refused.
  EXPECT_FALSE(assembler.Add(Bytes(65, 0), &complete));
}

TEST(SimNetworkInterface, AnswersOnlyWellFramedRequestsForItself) {
  // The answers are made, not sent: an address that nothing serves.
  PrinterConfig config;
  config.address = "192.0.2.9";
  // The word goes in twice, at bytes 9 and 15, and may have at most 6 characters in the first
  // place before the second overwrites it. Framing comes last, when the fields are filled.
  auto request = [&](uint8_t command, const std::array<uint8_t, 6>& mac, const char* word) {
    Bytes p(22, 0);
    p[0] = 0xFF;
    p[2] = command;
    std::copy(mac.begin(), mac.end(), p.begin() + 3);
    std::memcpy(p.data() + 9, word, std::strlen(word));
    std::memcpy(p.data() + 15, word, std::strlen(word));
    FrameNetPacket(&p);
    return p;
  };
  auto search = AnswerNetConfig(config, config.identity, {0xFF, 0x01, 0x01, 0x02});
  ASSERT_TRUE(search);
  ASSERT_EQ(search->size(), 36u);
  EXPECT_EQ((Bytes(search->begin() + 5, search->begin() + 9)), (Bytes{9, 2, 0, 192}));
  auto info = AnswerNetConfig(config, config.identity, request(0x06, config.mac, "tevul"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size(), 64u);
  EXPECT_EQ((*info)[3 + 10], config.identity[10]);
  EXPECT_FALSE(
      AnswerNetConfig(config, config.identity, request(0x06, {1, 2, 3, 4, 5, 6}, "tevul")));
  EXPECT_TRUE(AnswerNetConfig(config, config.identity, request(0x06, {0, 0, 0, 0, 0, 0}, "tevul")))
      << "the all-zero MAC address names whichever interface the request reaches";
  EXPECT_FALSE(AnswerNetConfig(config, config.identity, request(0x03, config.mac, "other")));
  EXPECT_FALSE(AnswerNetConfig(config, config.identity, {0xFF, 0x01, 0x01, 0x03}));
}

}  // namespace
}  // namespace v820sim
