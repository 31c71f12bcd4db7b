/*
 * Turns one engine step into the command it sends and turns the printer's reply into model data.
 * For a step, the engine calls StepCommand, sends the result, checks the answer with ReplyPasses
 * and, in read mode, passes it to TakeReply. An empty command makes the engine skip the step,
 * while false from either reply function marks the step as failed. The helpers treat a reply as
 * possibly shorter than its layout, so missing bytes become zero or are left out.
 */
#include "parameter_engine_steps.h"

#include <algorithm>
#include <cstring>

#include "printercomm/command_builder.h"

namespace parameter_engine {
namespace {

// A reply byte; the bytes past the end of a short reply count as zero.
uint8_t At(const BYTE* reply, DWORD length, DWORD index) {
  // Lets the count fields be read before the reply's length has been checked.
  return index < length ? reply[index] : 0;
}

// Copies the reply's bytes from `from` into a zeroed field of `size` bytes, at most `count`
// of them; true when the reply held all `count`.
bool CopyFrom(const BYTE* reply, DWORD length, DWORD from, uint8_t* field, size_t size,
              size_t count) {
  // Zeroing first removes the previous reading, so a short reply cannot leave old bytes behind new
  // ones. With length 20, from 8 and count 16, 12 bytes are copied, the last 4 stay zero and the
  // result is false.
  std::memset(field, 0, size);
  count = std::min(count, size);
  const size_t available = length > from ? length - from : 0;
  std::memcpy(field, reply + from, std::min(count, available));
  return available >= count;
}

// Takes the size from the array itself; without a count the reply must fill the whole array.
template <size_t N>
bool CopyFrom(const BYTE* reply, DWORD length, DWORD from, std::array<uint8_t, N>& field,
              size_t count = N) {
  return CopyFrom(reply, length, from, field.data(), N, count);
}

int16_t SignedCount(const BYTE* reply, DWORD length, DWORD at) {
  // Low byte first, then cast to signed: 0x34, 0x12 give 4660, and 0xFF, 0xFF give -1, which
  // TakeReply treats as no data.
  return static_cast<int16_t>(At(reply, length, at) | At(reply, length, at + 1) << 8);
}

// Bytes [from, from + count) of the reply as far as it holds them; true when it held all.
bool BytesFrom(const BYTE* reply, DWORD length, DWORD from, size_t count, std::string& out) {
  const size_t available = length > from ? length - from : 0;
  // The start is clipped to the reply's length, so the pointer never passes the end of the buffer,
  // even when the reply is shorter than from.
  out.assign(reinterpret_cast<const char*>(reply) + std::min<size_t>(from, length),
             std::min(count, available));
  return available >= count;
}

}  // namespace

Command Build(DWORD id, WORD subCode, const BYTE* data, DWORD dataLength) {
  BYTE* bytes = nullptr;
  DWORD length = 0;
  const int built = BuildPrinterCommand(id, subCode, data, dataLength, &bytes, &length);
  Command command;
  // The builder's array is owned from here on, whatever the builder returned. The length comes
  // from the return value, so a refused build leaves it 0 and the Command tests false.
  command.bytes.reset(bytes);
  if (built > 0) command.length = static_cast<DWORD>(built);
  return command;
}

Command StepCommand(const Step& step, int mode, const ParameterModel& model) {
  const bool read = mode == 0;
  switch (step.target) {
    case Target::Info4F00:
      return read ? Build(kInfoReadCommand, 0x4F00) : Command{};
    case Target::Group:
      if (read) return Build(kGroupReadCommand, step.group);
      // A write sends the group's current model bytes, cut to the size ParameterGroupSize gives
      // for that group.
      return Build(kGroupWriteCommand, step.group, model.Group(step.group).data(),
                   static_cast<DWORD>(ParameterGroupSize(step.group)));
    case Target::StatusBlock:
      // The same request goes out in write mode too; there the reply is checked but its data is
      // not taken.
      return Build(kInfoReadCommand, 0x5000);
    case Target::DataWord01:
      if (read) return Build(kDataReadCommand, 0x01);
      return Build(kDataWriteCommand, 0x01, model.DataWord01.data(),
                   static_cast<DWORD>(model.DataWord01.size()));
    case Target::PrinterSerial:
      return read ? Build(kDataReadCommand, 0x902) : Command{};
    case Target::Performance:
      return read ? Build(kDataReadCommand, 0x85) : Command{};
    case Target::ModelId:
      return read ? Build(kGroupReadCommand, 0x8100) : Command{};
    case Target::HexInfo:
      return read ? Build(kDataReadCommand, 0x83) : Command{};
    case Target::Clean:
      return read ? Build(kDataRead88Command, 0) : Command{};
    case Target::HeadSerial:
      return read ? Build(kDataReadCommand, 0x905) : Command{};
    case Target::PostWriteRequest:
    case Target::ResetRequest:
    case Target::MainVersion:
    case Target::IdentityReread:
      return {};
  }
  return {};
}

bool ReplyPasses(const Step& step, const Command& command, const BYTE* reply, DWORD length) {
  // The length test must come first, since memcmp reads three bytes of the reply.
  if (length < 3 || std::memcmp(reply, command.bytes.get(), 3) != 0) return false;
  if (step.target != Target::Group) return true;
  switch (step.group) {
    case 0x5003:
    case 0x5004:
      return length >= 72;
    case 0x4701:
      // The length is tested before the marks are indexed, so a short reply fails without a read
      // past its end.
      return length >= 40 && reply[8] == 'B' && reply[9] == 'A';
    case 0x4D05:
      return length >= 40 && (reply[12] == 'N' || reply[13] == 'P');
    default:
      return true;
  }
}

bool TakeReply(const Step& step, const BYTE* reply, DWORD length, ParameterModel& model) {
  switch (step.target) {
    case Target::Info4F00:
      return CopyFrom(reply, length, 8, model.InfoBlock4F00);
    case Target::StatusBlock:
      return CopyFrom(reply, length, 8, model.PrinterStatusBlock);
    case Target::Group:
      // Group data starts at byte 8, after the reply's header. The copy goes straight into the
      // model's block and replaces it even if the reply proves short.
      return CopyFrom(reply, length, 8, model.Group(step.group), ParameterGroupSize(step.group));
    case Target::DataWord01:
      // As the other 1D 52 replies: a 16-bit length at bytes 3 and 4, the data from byte 5.
      return CopyFrom(reply, length, 5, model.DataWord01);
    case Target::HeadSerial:
    case Target::PrinterSerial: {
      uint8_t* record = step.target == Target::HeadSerial ? model.HeadSerialRecord.data()
                                                          : model.PrinterSerialRecord.data();
      const size_t size = step.target == Target::HeadSerial ? model.HeadSerialRecord.size()
                                                            : model.PrinterSerialRecord.size();
      // Takes what follows the 6-byte header, up to 16 bytes: a reply of 10 bytes gives 4, one of
      // 30 gives 16. As the count is drawn from the reply itself, only the header's presence
      // decides the result.
      const size_t count = length > 6 ? std::min<size_t>(length - 6, 16) : 0;
      CopyFrom(reply, length, 6, record, size, count);
      return length >= 6;
    }
    case Target::Performance:
      return CopyFrom(reply, length, 5, model.PerformanceRecord);
    case Target::Clean: {
      // The reply states its own data length at bytes 3 and 4, capped at 72, so a stated 100 takes
      // 72.
      const size_t count = std::min<size_t>(
          static_cast<uint16_t>(At(reply, length, 3) | At(reply, length, 4) << 8), 72);
      // The extra length test catches a reply cut inside its header: its missing count bytes read
      // as zero, and copying zero bytes would otherwise pass.
      return CopyFrom(reply, length, 5, model.CleanRecord, count) && length >= 5;
    }
    case Target::ModelId: {
      const int16_t count = SignedCount(reply, length, 4);
      // Reset before the count is judged, so a negative count leaves no value instead of the
      // previous one. A count of zero stores an empty text, which differs from no value.
      model.ModelIdText.reset();
      if (count < 0) return length >= 6;
      std::string text;
      const bool whole = BytesFrom(reply, length, 6, static_cast<size_t>(count), text);
      model.ModelIdText = std::move(text);
      return whole && length >= 6;
    }
    case Target::HexInfo: {
      // The count sits one byte earlier than in the ModelId reply, so the data starts at byte 5,
      // not 6.
      const int16_t count = SignedCount(reply, length, 3);
      model.HexInfoData.reset();
      if (count < 0) return length >= 5;
      std::string bytes;
      const bool whole = BytesFrom(reply, length, 5, static_cast<size_t>(count), bytes);
      model.HexInfoData.emplace(bytes.begin(), bytes.end());
      return whole && length >= 5;
    }
    case Target::PostWriteRequest:
    case Target::ResetRequest:
    case Target::MainVersion:
    case Target::IdentityReread:
      return true;
  }
  return true;
}

}  // namespace parameter_engine
