/*
 * Turns one whole command into a Handled: the reply bytes, whether the memory changed and whether
 * a restart follows. Handle picks a branch by the lead byte and, for GS, by the second byte; the
 * branches read or write memory_ and build their answers with the helpers at the top. A command
 * whose shape no branch accepts comes back as a default Handled, which is Unknown. Mode packets 1
 * and 2 open and close a maintenance frame, and a control command of the 0x02 kind inside it puts
 * off its restart until packet 2.
 */
#include "command_handler.h"

#include "command_stream.h"

#include <algorithm>
#include <cstdio>

namespace v820sim {
namespace {

constexpr uint8_t kModeMagic[] = {0x1D, 0x1A, 0x1B, 0x1C, 0x1D, 'M', 'O', 'D', 'E'};

// Nine fixed bytes, then the mode number in c[9]. The size is tested first, so the comparison
// cannot run past a short command.
bool IsModePacket(const Bytes& c) {
  return c.size() == 10 && std::equal(std::begin(kModeMagic), std::end(kModeMagic), c.begin());
}

// Wraps at 16 bits: a total of 0x10005 comes back as 0x0005.
uint16_t Sum(const Bytes& c, size_t count) {
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += c[i];
  return static_cast<uint16_t>(sum);
}

// The 16-bit sum of the bytes before the last two, which carry it low byte first.
bool SumIsRight(const Bytes& c) {
  // Needs at least two bytes, or n wraps; callers test the exact size first. For 1D 57 01 12 34
  // the sum is 0xBB, so the command must end in BB 00.
  const size_t n = c.size() - 2;
  return Sum(c, n) == static_cast<uint16_t>(c[n] | (c[n + 1] << 8));
}

// The head of a command and a count, then the data.
Bytes WithCount(const Bytes& command, size_t head, const uint8_t* data, size_t length,
                bool bigEndian = false) {
  // The first `head` bytes of the command are echoed, so it must be that long. The count has 16
  // bits: 16 data bytes give 10 00, or 00 10 when bigEndian.
  Bytes reply(head + 2 + length, 0);
  std::copy(command.begin(), command.begin() + static_cast<long>(head), reply.begin());
  const auto lo = static_cast<uint8_t>(length), hi = static_cast<uint8_t>(length >> 8);
  reply[head] = bigEndian ? hi : lo;
  reply[head + 1] = bigEndian ? lo : hi;
  std::copy(data, data + length, reply.begin() + static_cast<long>(head) + 2);
  return reply;
}

// An information block or a group: the command's code, the block's length, three zeros, the
// block.
Bytes BlockReply(const Bytes& command, const uint8_t* block, size_t size) {
  // The length has one byte, so a block may hold at most 255. A 32-byte block gives a 40-byte
  // reply with 0x20 at [4].
  Bytes reply(8 + size, 0);
  std::copy(command.begin(), command.begin() + 4, reply.begin());
  reply[4] = static_cast<uint8_t>(size);
  std::copy(block, block + size, reply.begin() + 8);
  return reply;
}

Handled Replied(Bytes reply, bool changed = false, bool restart = false) {
  return {
      .kind = Handled::Reply, .reply = std::move(reply), .changed = changed, .restart = restart};
}

// NoReply is not Unknown, which asks for the default answer. A write that fails its sum can still
// end here.
Handled Unanswered(bool changed = false, bool restart = false) {
  return {.kind = Handled::NoReply, .changed = changed, .restart = restart};
}

std::string HexOf(const Bytes& c, size_t count) {
  std::string text;
  char two[4];
  for (size_t i = 0; i < std::min(count, c.size()); ++i) {
    std::snprintf(two, sizeof two, i ? " %02X" : "%02X", c[i]);
    text += two;
  }
  return text;
}

}  // namespace

// Judges by the code alone, not by length or sum, so a damaged password write still counts. Keep
// it in step with the branches that return Unanswered.
bool IsWriteOnly(const Bytes& c) {
  if (IsModePacket(c)) return c[9] == 1 || c[9] == 2;
  if (c.size() < 3 || c[0] != kGs) return false;
  if (c[1] == 0x01) return c[2] == 0x30;
  if (c[1] == 0x57) return c[2] == 0x06 || c[2] == 0x0D || c[2] == 0x74;
  return false;
}

Handled CommandHandler::Handle(const Bytes& c) {
  if (c.size() < 3) return {};
  if (c[0] == kFs) return HandleFs(c);
  // The 16-byte reset packet is answered with its own first eight bytes.
  if (c[0] == kEsc)
    return c.size() == 16 && c[1] == 0x49 ? Replied(Bytes(c.begin(), c.begin() + 8)) : Handled{};
  if (c[0] != kGs) return {};
  switch (c[1]) {
    case 0x54:
      return HandleTestCard(c);
    case 0x1A:
      return HandleModePacket(c);
    case 0x01:
    case 0x02:
      return HandleControl(c);
    case 0x03: {
      // The whole command must match. Its count goes high byte first, unlike the other WithCount
      // replies.
      if (c != Bytes{0x1D, 0x03, 0x07, 0x01}) return {};
      const std::string& text = memory_.main_version;
      return Replied(WithCount(c, 4, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               /*bigEndian=*/true));
    }
    case 0x52:
      return HandleDataRead(c);
    case 0x57:
      return HandleDataWrite(c);
    default:
      return {};
  }
}

Handled CommandHandler::HandleFs(const Bytes& c) {
  if (c.size() < 8) return {};
  // The group code is sent high byte first: 52 00 is group 0x5200.
  const auto code = static_cast<uint16_t>((c[2] << 8) | c[3]);
  // Tested before the group table, because this group's bytes live in test_group_ and not in
  // memory_.groups.
  if (code == kTestCardGroup && (c[1] == 0x72 || c[1] == 0x77)) return HandleTestCard(c);
  if (c[1] == 0x41 && c.size() == 8) {
    if (code == 0x4F00) return Replied(BlockReply(c, memory_.info_4f00.data(), 32));
    if (code == 0x5000) return Replied(BlockReply(c, memory_.status.data(), 32));
    return {};
  }
  if (c[1] == 0x72 && c.size() == 8) {
    // A text, not a block: its 16-bit count follows the four echoed bytes and the text starts at
    // byte 6.
    if (code == 0x8100) {
      const std::string& text = memory_.model_id;
      return Replied(WithCount(c, 4, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    const GroupSpec* group = FindGroup(code);
    if (!group) return {};
    const Bytes& block = memory_.groups[code];
    return Replied(BlockReply(c, block.data(), block.size()));
  }
  if (c[1] == 0x77) {
    const GroupSpec* group = FindGroup(code);
    if (!group) return {};
    // The length byte has to equal the table's size. A mismatch is logged and leaves the stored
    // block as it was.
    if (c[4] != group->size) {
      char what[64];
      std::snprintf(what, sizeof what, "a write of %u bytes to a group of %u", c[4], group->size);
      Error(c, what);
      return {};
    }
    Bytes& block = memory_.groups[code];
    block.assign(c.begin() + 8, c.end());
    // Built from the block just stored, in the same layout as the answer to a read.
    return Replied(BlockReply(c, block.data(), block.size()), /*changed=*/true);
  }
  return {};
}

Handled CommandHandler::HandleDataRead(const Bytes& c) {
  const PrinterMemory& m = memory_;
  // The serial reads carry a fourth byte, so they are matched before the three-byte rule below.
  if (c.size() == 4 && c[2] == 0x09 && (c[3] == 0x02 || c[3] == 0x05))
    return Replied(
        WithCount(c, 4, c[3] == 0x02 ? m.printer_serial.data() : m.head_serial.data(), 16));
  if (c.size() != 3) return {};
  switch (c[2]) {
    case 0x01:
      return Replied(WithCount(c, 3, m.data_word_01.data(), m.data_word_01.size()));
    case 0x74:
      return Replied(WithCount(c, 3, m.customer_characters.data(), m.customer_characters.size()));
    case 0x82:
      return Replied(WithCount(c, 3, m.password.data(), m.password.size()));
    case 0x83:
      return Replied(WithCount(c, 3, m.hex_info.data(), m.hex_info.size()));
    case 0x85:
      return Replied(WithCount(c, 3, m.performance.data(), m.performance.size()));
    case 0x88:
      return Replied(WithCount(c, 3, m.clean.data(), m.clean.size()));
    default:
      return {};
  }
}

Handled CommandHandler::HandleDataWrite(const Bytes& c) {
  switch (c[2]) {
    case 0x01:
      // Three bytes of code, two of data, two of sum.
      if (c.size() != 7) return {};
      // Echoed whatever its sum; stored only when the sum is right.
      if (!SumIsRight(c)) return Replied(c);
      std::copy(c.begin() + 3, c.begin() + 5, memory_.data_word_01.begin());
      return Replied(c, /*changed=*/true);
    case 0x0D:
      // Three bytes of code, six of password, two of sum. A refused write stores nothing and is as
      // silent as an accepted one.
      if (c.size() != 11 || !SumIsRight(c)) return Unanswered();
      std::copy(c.begin() + 3, c.begin() + 9, memory_.password.begin());
      return Unanswered(/*changed=*/true);
    case 0x06:
    case 0x74: {
      // The data starts at byte 5; this test also keeps c.size() - 5 below from wrapping.
      if (c.size() < 5) return {};
      const bool head = c[2] == 0x06;
      uint8_t* field = head ? memory_.head_serial.data() : memory_.customer_characters.data();
      const size_t size = head ? memory_.head_serial.size() : memory_.customer_characters.size();
      // Cleared first, so that a short value leaves no tail of the old one; a long value is cut to
      // the field.
      std::fill(field, field + size, 0);
      std::copy(c.begin() + 5, c.begin() + 5 + static_cast<long>(std::min(size, c.size() - 5)),
                field);
      // A new head makes the printer restart.
      return Unanswered(/*changed=*/true, /*restart=*/head);
    }
    default:
      return {};
  }
}

Handled CommandHandler::HandleModePacket(const Bytes& c) {
  if (!IsModePacket(c)) return {};
  switch (c[9]) {
    case 0:
      return Replied(c);
    case 1:
      frame_open_ = true;
      return Unanswered();
    case 2: {
      // Read before the next line clears it. Without a control command in the frame, packet 2
      // restarts nothing.
      const bool restart = control_pending_;
      frame_open_ = control_pending_ = false;
      return Unanswered(false, restart);
    }
    default:
      return {};
  }
}

Handled CommandHandler::HandleControl(const Bytes& c) {
  if (c.size() != 3) return {};
  if (c[1] == 0x01) {
    if (c[2] != 0x30) return {};
    // Logged but still obeyed; unlike the 0x02 commands, this one restarts at once even inside a
    // frame.
    if (!frame_open_) Error(c, "outside a maintenance frame");
    return Unanswered(false, /*restart=*/true);
  }
  switch (c[2]) {
    case 0x40:
    case 0x45:
      RestoreGroups(c[2] == 0x45);
      break;
    case 0x52:
      // The cleaning count and the print counts of the cleanings; the period stays.
      std::fill(memory_.clean.begin() + 16, memory_.clean.begin() + 20, 0);
      // Bytes 0 to 15 and 20 to 31 are left alone.
      std::fill(memory_.clean.begin() + 32, memory_.clean.end(), 0);
      break;
    default:
      return {};
  }
  // In a frame the printer restarts when the frame ends, else at once.
  if (frame_open_) {
    // HandleModePacket turns this into the restart when packet 2 comes. The memory has already
    // changed by then.
    control_pending_ = true;
    return Replied(c, true);
  }
  Error(c, "outside a maintenance frame");
  return Replied(c, true, /*restart=*/true);
}

void CommandHandler::RestoreGroups(bool service) {
  // Groups without the chosen flag keep their contents. The blocks are rebuilt from identity_, so
  // an identity set later than the configuration counts.
  for (const GroupSpec& g : kGroups)
    if (service ? g.service : g.user)
      memory_.groups[g.code] = FactoryGroup(g, identity_, config_.address, config_.mac);
}

void CommandHandler::Restarted() {
  // Dropping the pending flag too keeps a late packet 2 from causing a second restart.
  frame_open_ = control_pending_ = false;
}

void CommandHandler::SetIdentity(const std::array<uint8_t, 256>& identity) {
  identity_ = identity;
  memory_.groups[0x5200][2] = identity[10];
}

void CommandHandler::Error(const Bytes& c, const std::string& what) {
  // Only records the error, as in "1D 02 40: outside a maintenance frame"; the caller decides what
  // happens to the command.
  errors_.push_back(HexOf(c, 3) + ": " + what);
}

}  // namespace v820sim
