// The engine's steps: one per ParameterGroupMask bit, in the order the engine runs them, and
// the command each sends in each mode. Private to the engine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "parameter_model.h"

namespace parameter_engine {

// What a step moves.
enum class Target {
  Info4F00,
  Group,
  StatusBlock,
  DataWord01,
  HeadSerial,
  PrinterSerial,
  PostWriteRequest,
  ResetRequest,
  MainVersion,
  Performance,
  ModelId,
  HexInfo,
  Clean,
  IdentityReread,
};

struct Step {
  uint64_t bit;
  Target target;
  uint16_t group = 0;  // the group code of a Group step
};

inline constexpr Step kSteps[] = {
    {.bit = 0x1, .target = Target::Info4F00},
    {.bit = 0x2, .target = Target::Group, .group = 0x5000},
    {.bit = 0x4, .target = Target::Group, .group = 0x5001},
    {.bit = 0x80000, .target = Target::Group, .group = 0x5002},
    {.bit = 0x1'0000'0000, .target = Target::Group, .group = 0x5003},
    {.bit = 0x2'0000'0000, .target = Target::Group, .group = 0x5004},
    {.bit = 0x8, .target = Target::Group, .group = 0x4900},
    {.bit = 0x10, .target = Target::Group, .group = 0x4901},
    {.bit = 0x40000, .target = Target::Group, .group = 0x4902},
    {.bit = 0x20, .target = Target::Group, .group = 0x5200},
    {.bit = 0x40, .target = Target::Group, .group = 0x4300},
    {.bit = 0x80, .target = Target::Group, .group = 0x4700},
    {.bit = 0x4'0000'0000, .target = Target::Group, .group = 0x4701},
    {.bit = 0x100, .target = Target::Group, .group = 0x4800},
    {.bit = 0x200, .target = Target::Group, .group = 0x4D01},
    {.bit = 0x400, .target = Target::Group, .group = 0x4D02},
    {.bit = 0x800, .target = Target::Group, .group = 0x4D03},
    {.bit = 0x1000, .target = Target::Group, .group = 0x4500},
    {.bit = 0x2000, .target = Target::Group, .group = 0x4501},
    {.bit = 0x20000, .target = Target::StatusBlock},
    {.bit = 0x100000, .target = Target::DataWord01},
    {.bit = 0x200000, .target = Target::HeadSerial},
    {.bit = 0x400000, .target = Target::PrinterSerial},
    {.bit = 0x800000, .target = Target::PostWriteRequest},
    {.bit = 0x1000000, .target = Target::ResetRequest},
    {.bit = 0x2000000, .target = Target::MainVersion},
    {.bit = 0x8000000, .target = Target::Performance},
    {.bit = 0x4000000, .target = Target::ModelId},
    {.bit = 0x10000000, .target = Target::HexInfo},
    {.bit = 0x20000000, .target = Target::Group, .group = 0x4D04},
    {.bit = 0x40000000, .target = Target::Clean},
    {.bit = 0x10'0000'0000, .target = Target::IdentityReread},
    {.bit = 0x8'0000'0000, .target = Target::Group, .group = 0x4D05},
};

// A command as the layer's builder made it.
struct Command {
  std::unique_ptr<BYTE[]> bytes;
  DWORD length = 0;

  explicit operator bool() const { return bytes != nullptr && length > 0; }
};

// The command an ordinary step sends in a mode (0 read, 1 write); empty when the step sends
// none there, or is one of the steps with a procedure of its own (the head-serial write, the
// main-version read), or the builder makes nothing of it.
Command StepCommand(const Step& step, int mode, const ParameterModel& model);
// Builds a command; empty when the builder refuses.
Command Build(DWORD id, WORD subCode, const BYTE* data = nullptr, DWORD dataLength = 0);

// Checks a reply to a step's command in either mode: the echo of the command's first three
// bytes, and the size and marks some groups carry. False fails the step.
bool ReplyPasses(const Step& step, const Command& command, const BYTE* reply, DWORD length);
// Takes a read reply's data into the step's target by the step's layout. A reply shorter than
// the layout gives only the bytes it has (the rest zero) and false, which fails the step;
// counts are clipped to the reply, and a negative one gives no data.
bool TakeReply(const Step& step, const BYTE* reply, DWORD length, ParameterModel& model);

}  // namespace parameter_engine
