/*
 * Turns a command id, a sub-code and optional data into the bytes sent to the printer. Build
 * chooses the form and returns either a Command, which carries its bytes and a delivery rule, or
 * nothing, with the reason left in a Refusal. BuildPrinterCommand then applies the delivery rule,
 * checks the room in the caller's buffer and copies the bytes out. The bytes are complete in a
 * vector before the output is touched, so the data may lie in the output buffer itself.
 */
#include "printercomm/command_builder.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr BYTE kGs = 0x1D, kFs = 0x1C, kEsc = 0x1B;

// Normal reports the command's size in *length. KeepCallerLength leaves *length alone when the
// caller supplied the buffer, so the size is then known from the return value. AlwaysAllocate
// replaces *buffer with a new array even if the caller passed one.
enum class Delivery { Normal, KeepCallerLength, AlwaysAllocate };

struct Command {
  std::vector<BYTE> bytes;
  Delivery delivery = Delivery::Normal;
};

// The result of a command that could not be built: 0 builds nothing, -1 is an error.
struct Refusal {
  int result;
};

BYTE Hi(WORD v) { return static_cast<BYTE>(v >> 8); }
BYTE Lo(WORD v) { return static_cast<BYTE>(v & 0xFF); }

// Sums the bytes present so far, prefix included, and appends the total low byte first. For 1D 57
// 01 01 02 the sum is 0x78, so 78 00 follows.
void AppendSum16(std::vector<BYTE>& bytes) {
  unsigned sum = 0;
  for (BYTE b : bytes) sum += b;
  bytes.push_back(static_cast<BYTE>(sum & 0xFF));
  bytes.push_back(static_cast<BYTE>((sum >> 8) & 0xFF));
}

// An eight-byte head: the prefix, the command, three parameters and three zero bytes. Payload
// starts at offset 8.
std::vector<BYTE> FsHead(BYTE command, BYTE b2, BYTE b3, BYTE b4) {
  return {kFs, command, b2, b3, b4, 0, 0, 0};
}

// Data write commands: the data is required, and each form reads a fixed amount of it.
std::optional<Command> DataWrite(WORD sub, const BYTE* data, DWORD length, Refusal* refusal) {
  // Missing or wrongly sized data is an error, -1; the default case lowers this to 0 for an
  // unknown sub-code. Null data is tested first, so it gives -1 whatever the sub-code.
  refusal->result = -1;
  if (!data) return std::nullopt;
  std::vector<BYTE> bytes = {kGs, 0x57, Lo(sub)};
  switch (sub) {
    case 0x01:
      if (length < 2) return std::nullopt;
      // Bytes past the second are ignored.
      bytes.insert(bytes.end(), data, data + 2);
      AppendSum16(bytes);
      return Command{bytes};
    case 0x06:
    case 0x74:
      if (length > 0xFFFF) return std::nullopt;
      // The length goes low byte first in two bytes, hence the 0xFFFF bound: 300 is sent as 2C 01.
      // This form has no checksum.
      bytes.push_back(static_cast<BYTE>(length & 0xFF));
      bytes.push_back(static_cast<BYTE>(length >> 8));
      bytes.insert(bytes.end(), data, data + length);
      return Command{bytes};
    case 0x0D:
      // Six password bytes; a longer text than the printer's 32 is refused.
      if (length < 6 || length > 32) return std::nullopt;
      bytes.insert(bytes.end(), data, data + 6);
      AppendSum16(bytes);
      return Command{bytes};
    default:
      refusal->result = 0;
      return std::nullopt;
  }
}

std::optional<Command> Build(DWORD id, WORD sub, const BYTE* data, DWORD length,
                             Refusal* refusal) {
  refusal->result = 0;
  switch (id) {
    case kExtendedReadCommand:
      // The full sub-code is compared here, and this form carries both of its bytes; other
      // sub-codes send just the low one.
      if (sub == 0x0701) return Command{{kGs, 0x03, 0x07, 0x01}, Delivery::AlwaysAllocate};
      return Command{{kGs, 0x03, Lo(sub)}};
    case kInfoReadCommand:
    case kGroupReadCommand:
      return Command{FsHead(static_cast<BYTE>(id), Hi(sub), Lo(sub), 0),
                     Delivery::KeepCallerLength};
    case kDataReadCommand:
      // These two sub-codes send both bytes, so 0x0902 becomes 1D 52 09 02, while 0x0003 becomes
      // 1D 52 03.
      if (sub == 0x0902 || sub == 0x0905) return Command{{kGs, 0x52, 0x09, Lo(sub)}};
      return Command{{kGs, 0x52, Lo(sub)}};
    case kDataRead88Command:
      return Command{{kGs, 0x52, 0x88}};
    case kDataWriteCommand:
      return DataWrite(sub, data, length, refusal);
    case kGroupWriteCommand: {
      if (!data) {
        refusal->result = -1;
        return std::nullopt;
      }
      Command c{FsHead(0x77, Hi(sub), Lo(sub), static_cast<BYTE>(length % 256)),
                Delivery::KeepCallerLength};
      c.bytes.insert(c.bytes.end(), data, data + length);
      return c;
    }
    case kRfidCommand: {
      const char* text = sub == 0x8000   ? "RFID Find Card"
                         : sub == 0x8100 ? "RFID Get Status"
                         : sub == 0x8200 ? "RFID Find Stop"
                                         : nullptr;
      if (!text) return std::nullopt;
      Command c{FsHead(0xAA, Hi(sub), 0x00, 0x10)};
      // The text field is padded with zeros to 16 bytes, the 0x10 given in the head. The longest
      // text has 15 characters, so it fits with a closing zero.
      c.bytes.resize(24, 0);
      std::memcpy(c.bytes.data() + 8, text, std::strlen(text));
      return c;
    }
    case kPostWriteCommand:
      return Command{{kGs, 0x01, 0x30}};
    case kPrinterControl40:
    case kPrinterControl45:
    case kPrinterControl51:
    case kPrinterControl52:
      // The two low bytes of the id are themselves the command after the prefix.
      return Command{{kGs, static_cast<BYTE>(id >> 8), static_cast<BYTE>(id & 0xFF)}};
    case kModePacket0:
    case kModePacket1:
    case kModePacket2:
      return Command{{kGs, 0x1A, 0x1B, 0x1C, 0x1D, 'M', 'O', 'D', 'E', static_cast<BYTE>(id & 0xFF)}};
    case kPrinterResetCommand: {
      Command c{{kEsc, 0x49, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}};
      c.bytes.resize(16, 0);
      return c;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

// Returns the command's size, 0 if no form exists for the id or sub-code, or -1 on an error. An
// array allocated here passes to the caller, who releases it with delete[].
int BuildPrinterCommand(DWORD id, WORD subCode, const BYTE* data, DWORD dataLength, BYTE** buffer,
                        DWORD* length) {
  if (!buffer || !length) return -1;
  Refusal refusal{0};
  std::optional<Command> command = Build(id, subCode, data, dataLength, &refusal);
  if (!command) {
    // A data write sub-code without a form reports an empty command.
    if (id == kDataWriteCommand && refusal.result == 0) *length = 0;
    return refusal.result;
  }
  const DWORD size = static_cast<DWORD>(command->bytes.size());
  const bool allocate = !*buffer || command->delivery == Delivery::AlwaysAllocate;
  // Every kind checks the caller's buffer: a command never runs past the size given.
  if (!allocate && *length < size) return -1;
  BYTE* out = *buffer;
  if (allocate) {
    out = new BYTE[size]();
    *buffer = out;
  }
  std::memcpy(out, command->bytes.data(), size);
  // With a caller's buffer of 100 bytes and an 8-byte KeepCallerLength command, *length stays 100
  // and 8 is returned.
  if (allocate || command->delivery != Delivery::KeepCallerLength) *length = size;
  return static_cast<int>(size);
}
