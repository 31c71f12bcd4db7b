// The printer utility's commands as the simulated printer answers them, through PrinterPort
// over USB and TCP/IP.
#include "utility_link.h"

#include <cstdio>

#include <string>
#include <utility>
#include <vector>

namespace v820sim::testing {
namespace {

using Checks = std::vector<std::pair<size_t, uint8_t>>;  // reply byte, value

// One row of the read table. The positions in `bytes` count from the start of the whole reply, so
// a value in a group block is written as 8 + its place in the block, and one in a data record as 5
// + its place.
struct ReadCase {
  const char* name;
  Bytes command;
  size_t length;  // of the whole reply
  Bytes head;     // the reply's first bytes
  Checks bytes;   // factory values found in the reply
};

Bytes GroupRead(WORD code) {
  return Command(kGroupReadCommand, code);
}

// The header of a group read's reply: the code high byte first, then the block's size in byte 4.
// With a write's 0x77 in byte 1 it is also the header of the write's answer.
Bytes GroupHead(WORD code, uint8_t size) {
  return {0x1C, 0x72, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), size, 0, 0, 0};
}

// The printer at `address` (a.b.c.d) keeps it in block 4500 as d, c, b, a.
std::vector<ReadCase> ReadCases(const std::string& address) {
  unsigned a[4] = {};
  std::sscanf(address.c_str(), "%u.%u.%u.%u", &a[0], &a[1], &a[2], &a[3]);
  auto octet = [&a](int n) { return static_cast<uint8_t>(a[3 - n]); };
  auto group = [](const char* name, WORD code, Checks checks = {}) {
    // Blocks 5003 and 5004 hold 64 bytes and give 72-byte replies; the other groups in the table
    // hold 32 and give 40.
    const uint8_t size = code == 0x5003 || code == 0x5004 ? 64 : 32;
    return ReadCase{name, GroupRead(code), 8u + size, GroupHead(code, size), std::move(checks)};
  };
  // Values of two bytes stand low byte first: 3100 is 0x0C1C, so block 4D01 has 0x1C at 10 and
  // 0x0C at 11. For 1000 and 412 in the clean record the low byte alone is compared. The unknown
  // information block still gets a 40-byte reply, but with size 0 in its header.
  return {
      {"info 4F00",
       Command(kInfoReadCommand, 0x4F00),
       40,
       {0x1C, 0x41, 0x4F, 0x00, 0x20, 0, 0, 0},
       {{8 + 17, 80}, {8 + 19, 75}}},
      {"status",
       Command(kInfoReadCommand, 0x5000),
       40,
       {0x1C, 0x41, 0x50, 0x00, 0x20, 0, 0, 0},
       {{8 + 6, 0xF6}, {8 + 7, 0x09}, {8 + 12, 'M'}, {8 + 20, 'E'}, {8 + 24, 'W'}}},
      group("5000", 0x5000, {{8 + 1, 1}, {8 + 3, 30}, {8 + 6, 10}}),
      group("5001", 0x5001),
      group("5002", 0x5002, {{8 + 2, 2}, {8 + 31, 1}}),
      group("5003", 0x5003),
      group("5004", 0x5004),
      group("4900", 0x4900, {{8 + 12, 1}, {8 + 19, 1}}),
      group("4901", 0x4901),
      group("4902", 0x4902, {{8 + 4, 1}, {8 + 7, 5}}),
      group("5200", 0x5200, {{8 + 2, 1}, {8 + 10, 10}}),  // the identity's ribbon
      group("4300", 0x4300, {{8 + 6, 2}}),
      group("4700", 0x4700),
      group("4701", 0x4701, {{8, 'B'}, {9, 'A'}}),
      group("4800", 0x4800, {{8 + 2, 30}, {8 + 21, 5}}),
      group("4D01", 0x4D01, {{8 + 10, 3100 & 0xFF}, {8 + 11, 3100 >> 8}}),
      group("4D02", 0x4D02),
      group("4D03", 0x4D03),
      group("4500", 0x4500,
            {{8 + 3, 0x80},
             {8 + 5, octet(0)},
             {8 + 6, octet(1)},
             {8 + 7, octet(2)},
             {8 + 8, octet(3)},
             {8 + 10, 1},
             {8 + 15, 0}}),
      group("4501", 0x4501, {{8 + 1, 0x01}, {8 + 4, 0x49}, {8 + 6, 0x00}, {8 + 15, 30}}),
      group("4D04", 0x4D04, {{8 + 8, 5}}),
      group("4D05", 0x4D05, {{12, 'N'}, {13, 'P'}}),
      {"model id", GroupRead(0x8100), 17, {0x1C, 0x72, 0x81, 0x00, 11, 0, '0', '1', '.'}},
      {"data word 01", Command(kDataReadCommand, 0x01), 7, {0x1D, 0x52, 0x01, 2, 0, 1, 0}},
      {"password",
       Command(kDataReadCommand, 0x82),
       11,
       {0x1D, 0x52, 0x82, 6, 0, '0', '0', '0', '0', '0', '0'}},
      {"hex info", Command(kDataReadCommand, 0x83), 13, {0x1D, 0x52, 0x83, 8, 0, 0x08, 0x20}},
      {"performance", Command(kDataReadCommand, 0x85), 11, {0x1D, 0x52, 0x85, 6, 0, 1}},
      {"clean record",
       Command(kDataRead88Command),
       77,
       {0x1D, 0x52, 0x88, 72, 0},
       {{5 + 16, 3}, {5 + 20, 1000 & 0xFF}, {5 + 32, 412 & 0xFF}}},
      {"customer characters",
       Command(kDataReadCommand, 0x74),
       33,
       {0x1D, 0x52, 0x74, 28, 0, 1, 0, 'V', '8', '2', '0'}},
      {"printer serial",
       Command(kDataReadCommand, 0x902),
       22,
       {0x1D, 0x52, 0x09, 0x02, 16, 0, 'V', '8', '2', '0', 'A'}},
      {"head serial",
       Command(kDataReadCommand, 0x905),
       22,
       {0x1D, 0x52, 0x09, 0x05, 16, 0, 'H', 'D', '8', '2', '0'}},
      {"main version",
       Command(kExtendedReadCommand, 0x701),
       29,
       {0x1D, 0x03, 0x07, 0x01, 0, 23, 'V', '8', '2', '0', ';'}},
      {"mode packet 0", Command(kModePacket0), 10, Command(kModePacket0)},
      {"printer reset", Command(kPrinterResetCommand), 8, {0x1B, 0x49, 0, 0, 8, 0, 0, 0}},
      {"an information block it does not know",
       Command(kInfoReadCommand, 0x4F01),
       40,
       {0x1C, 0x41, 0x4F, 0, 0, 0, 0, 0}},
  };
}

// GoogleTest makes a new fixture for each test, so a password or block written in one test is not
// there in the next.
class UtilityCommands : public UtilityLink {};

TEST_F(UtilityCommands, EveryReadIsAnsweredWithItsBlockOrRecord) {
  // An ASSERT inside Attach leaves Attach alone. This wrapper ends the test as well, before the
  // null printer_ could be used.
  ASSERT_NO_FATAL_FAILURE(Attach());
  for (PortKind kind : kLinkKinds) {
    // Set before the link is opened, since the two kinds of link have different time limits to
    // scale.
    ClockFor(kind);
    for (const ReadCase& c : ReadCases(address_)) {
      const Bytes reply = Exchange(kind, c.command);
      // Must stop the test on a wrong length, because the checks below index into the reply.
      ASSERT_EQ(reply.size(), c.length) << c.name << " over " << kind;
      EXPECT_EQ(Bytes(reply.begin(), reply.begin() + static_cast<long>(c.head.size())), c.head)
          << c.name;
      for (const auto& [at, value] : c.bytes) EXPECT_EQ(reply[at], value) << c.name << " @" << at;
    }
  }
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
}

TEST_F(UtilityCommands, AWrittenGroupOrRecordIsReadBack) {
  ASSERT_NO_FATAL_FAILURE(Attach());
  for (PortKind kind : kLinkKinds) {
    ClockFor(kind);
    for (WORD code : {WORD{0x5000}, WORD{0x5003}}) {
      const size_t size = code == 0x5003 ? 64 : 32;
      Bytes block(size);
      // The link kind is part of the pattern, so the read over the second link cannot pass on the
      // block stored over the first.
      for (size_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i * 3 + kind);
      const Bytes write = Command(kGroupWriteCommand, code, block);
      const Bytes expected = Concat({GroupHead(code, static_cast<uint8_t>(size)), block});
      // The write's answer is the read's reply with 0x77 in byte 1.
      Bytes answer = expected;
      answer[1] = 0x77;
      EXPECT_EQ(Exchange(kind, write), answer) << "the write echoes the block it stored";
      EXPECT_EQ(Exchange(kind, GroupRead(code)), expected) << code << " over " << kind;
    }
    // The data word is stored only with its sum right; it is echoed either way.
    Bytes word = Command(kDataWriteCommand, 0x01, {0x12, static_cast<uint8_t>(kind)});
    EXPECT_EQ(Exchange(kind, word), word);
    Bytes wrong = Command(kDataWriteCommand, 0x01, {0x34, 0x56});
    // Three head bytes and two data bytes come first, so byte 5 belongs to the sum. The read below
    // must still find 0x12, not 0x34.
    wrong[5] ^= 1;
    EXPECT_EQ(Exchange(kind, wrong), wrong);
    EXPECT_EQ(Exchange(kind, Command(kDataReadCommand, 0x01)),
              (Bytes{0x1D, 0x52, 0x01, 2, 0, 0x12, static_cast<uint8_t>(kind)}));
  }
}

// Sends a good password and then one with a broken sum over each link, and reads back the good
// one. The writes get no reply, so the read is what shows which password was kept.
TEST_F(UtilityCommands, APasswordWithAWrongSumLeavesTheOldOne) {
  PrinterConfig config;
  config.password = "246810";
  ASSERT_NO_FATAL_FAILURE(Attach(config));
  const Bytes read = Command(kDataReadCommand, 0x82);
  auto password = [](const char* digits) {
    // Takes exactly six characters, so `digits` must hold at least that many.
    return Concat({{0x1D, 0x52, 0x82, 6, 0}, Bytes(digits, digits + 6)});
  };
  EXPECT_EQ(Exchange(PortKindUsb, read), password("246810"));
  // A different password for each link, so that the second link's read cannot pass on what the
  // first one stored.
  const std::string next[] = {"135791", "975310"};
  for (PortKind kind : kLinkKinds) {
    ClockFor(kind);
    const std::string& digits = next[kind == PortKindUsb ? 0 : 1];
    Bytes write = Command(kDataWriteCommand, 0x0D, Bytes(digits.begin(), digits.end()));
    // Three head bytes, six digits and a two-byte sum make 11, which puts the sum at bytes 9 and
    // 10.
    ASSERT_EQ(write.size(), 11u);
    Bytes wrong = Command(kDataWriteCommand, 0x0D, {'1', '1', '1', '1', '1', '1'});
    wrong[9] += 1;
    // WriteAlone returns once the printer has taken the command. Without that wait the two writes
    // and the read, each on its own link, could arrive in another order.
    ASSERT_TRUE(WriteAlone(kind, write));
    ASSERT_TRUE(WriteAlone(kind, wrong));
    // No reply was left behind: the read gets its own.
    EXPECT_EQ(Exchange(kind, read), password(digits.c_str())) << kind;
  }
  // Five characters are refused and six accepted; the read after them shows that the accepted one
  // took effect.
  EXPECT_FALSE(printer_->SetPassword("12345"));
  EXPECT_TRUE(printer_->SetPassword("112358"));
  ClockFor(PortKindTcpIp);
  EXPECT_EQ(Exchange(PortKindTcpIp, read), password("112358"));
}

// The parameter-group engine's reply checks of one step.
bool StepPasses(WORD code, const Bytes& command, const Bytes& reply) {
  if (!Echoes(reply, command)) return false;
  // The 8-byte header and the 64-byte block make 72, so a reply of 71 bytes fails although it
  // echoes the command.
  if (code == 0x5003 || code == 0x5004) return reply.size() >= 72;
  if (code == 0x4701) return reply.size() >= 40 && reply[8] == 'B' && reply[9] == 'A';
  if (code == 0x4D05) return reply.size() >= 40 && (reply[12] == 'N' || reply[13] == 'P');
  return true;
}

// The full read stores its blocks in this order and the full write takes them back by position, so
// both must walk this same list. Code 4D04 also marks where the other commands are put in.
const WORD kGroupOrder[] = {0x5000, 0x5001, 0x5002, 0x5003, 0x5004, 0x4900, 0x4901,
                            0x4902, 0x5200, 0x4300, 0x4700, 0x4701, 0x4800, 0x4D01,
                            0x4D02, 0x4D03, 0x4500, 0x4501, 0x4D04, 0x4D05};

// Spoils block 5003 in three ways and runs the whole group order on one open link. Exactly that
// block must fail: a reply left over or arriving late would be taken for the next command's and
// add a second failure.
TEST_F(UtilityCommands, AnOverrideFailsOneBlockAlone) {
  ASSERT_NO_FATAL_FAILURE(Attach());
  const Bytes prefix = {0x1C, 0x72, 0x50, 0x03};
  // The header still announces 64 bytes, but the reply is cut to 71 of its 72. The echo check
  // passes and the length check alone fails.
  Bytes short_reply = GroupHead(0x5003, 64);
  short_reply.resize(71, 0);
  const ReplyOverride overrides[] = {
      {.prefix = prefix, .kind = OverrideKind::Reply, .reply = short_reply},
      {.prefix = prefix, .kind = OverrideKind::Silence},
      {.prefix = prefix, .kind = OverrideKind::Busy},
  };
  for (PortKind kind : kLinkKinds) {
    ClockFor(kind);
    for (const ReplyOverride& rule : overrides) {
      printer_->SetOverride(rule);
      // The link stays open over the whole group order; a new link for each block could hide bytes
      // left unread on the old one.
      HANDLE handle = Open(kind);
      std::vector<WORD> failed;
      for (WORD code : kGroupOrder) {
        const Bytes command = GroupRead(code);
        if (!StepPasses(code, command, ExchangeOnLink(&handle, kind, command)))
          failed.push_back(code);
        // A second failed block fails the case: the steps after it would only wait.
        if (failed.size() > 1) break;
      }
      port_.Close(&handle, kind, 0);
      EXPECT_EQ(failed, std::vector<WORD>{0x5003})
          << "override " << static_cast<int>(rule.kind) << " over " << kind;
    }
  }
  printer_->ClearOverrides();
  // The loop ended with the TCP/IP scale, so the USB scale is set again before the last exchange.
  // Its 72 bytes show that block 5003 is whole once the overrides are gone.
  ClockFor(PortKindUsb);
  EXPECT_EQ(Exchange(PortKindUsb, GroupRead(0x5003)).size(), 72u);
}

// Every step of a full read and a full write, in the order of the parameter-group engine, on
// one link; each reply must be its own command's.
TEST_F(UtilityCommands, AFullReadAndWriteLeaveNothingUnreadOnTheLink) {
  ASSERT_NO_FATAL_FAILURE(Attach());
  for (PortKind kind : kLinkKinds) {
    ClockFor(kind);
    HANDLE handle = Open(kind);
    // The check is an EXPECT, so a failed step does not stop the run by itself. The reply is
    // returned for the caller to keep or drop.
    auto step = [&](const Bytes& command) {
      const Bytes reply = ExchangeOnLink(&handle, kind, command);
      EXPECT_TRUE(Echoes(reply, command)) << "command " << std::hex << int(command[1]) << ' '
                                          << int(command[2]) << ' ' << int(command[3]);
      return reply;
    };
    std::vector<Bytes> blocks;
    step(Command(kInfoReadCommand, 0x4F00));
    for (WORD code : kGroupOrder) {
      if (code == 0x4D04) {
        // The engine's steps 20 to 29 come between block 4501 and block 4D04.
        step(Command(kInfoReadCommand, 0x5000));
        step(Command(kDataReadCommand, 0x01));
        step(Command(kDataReadCommand, 0x905));
        step(Command(kDataReadCommand, 0x902));
        step(Command(kModePacket0));
        const Bytes version = Command(kExtendedReadCommand, 0x701);
        // Written and read in two calls instead of one exchange. Read hands over a buffer that is
        // freed here, and its result is the reply's length, 29.
        ASSERT_TRUE(Write(&handle, kind, version));
        BYTE* reply = nullptr;
        DWORD length = 0;
        ASSERT_EQ(port_.Read(&handle, kind, &reply, &length), 29);
        EXPECT_TRUE(Echoes(Bytes(reply, reply + length), version));
        delete[] reply;
        // Sent without reading a reply. If the printer did answer it, the next step would receive
        // that answer and its echo check would fail.
        ASSERT_TRUE(Write(&handle, kind, Command(kModePacket2)));
        step(Command(kDataReadCommand, 0x85));
        step(GroupRead(0x8100));
        step(Command(kDataReadCommand, 0x83));
      }
      const Bytes reply = step(GroupRead(code));
      // At least 40 bytes means that at least 32 remain once the 8-byte header is cut off.
      ASSERT_GE(reply.size(), 40u);
      // Only the block is kept, since the write command gets a header of its own.
      blocks.emplace_back(reply.begin() + 8, reply.end());
      if (code == 0x4D04) step(Command(kDataRead88Command));
    }
    // A printer that stopped answering would keep the write waiting for every block.
    if (HasFailure()) return;
    // The write sends every block back as it was read, and the two records it writes.
    size_t at = 0;
    for (WORD code : kGroupOrder) {
      if (code == 0x4D04) {
        step(Command(kInfoReadCommand, 0x5000));
        step(Command(kDataWriteCommand, 0x01, {0x01, 0x00}));
      }
      // The answer is the 8-byte header and the stored block, so 72 bytes for block 5003 and 40
      // for a block of 32.
      EXPECT_EQ(step(Command(kGroupWriteCommand, code, blocks[at])).size(), 8 + blocks[at].size());
      ++at;
    }
    step(Command(kPrinterResetCommand));
    BYTE* reply = nullptr;
    DWORD length = 0;
    // The reset's own reply was taken by the step above, so this read must find nothing. A result
    // above 0 would mean that some earlier command left bytes on the link. `reply` starts as null,
    // so deleting it is valid even if nothing was handed over.
    EXPECT_LE(port_.Read(&handle, kind, &reply, &length), 0) << "a reply nobody asked for";
    delete[] reply;
    port_.Close(&handle, kind, 0);
  }
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
  // The reset command was sent over both links and answered, yet it does not count as a restart.
  EXPECT_EQ(printer_->Restarts(), 0);
}

}  // namespace
}  // namespace v820sim::testing
