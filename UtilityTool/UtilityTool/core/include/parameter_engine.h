// Moving the parameter model between the printer and the utility: one call opens the printer
// once and works through the set bits of a ParameterGroupMask in the engine's fixed order, one
// command and its reply per bit.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "parameter_model.h"
#include "printercomm/printer_port.h"

// ParameterGroupMask bits that are requests or records rather than groups.
inline constexpr uint64_t kHeadSerialBit = 0x200000;            // HeadSerialRecord
inline constexpr uint64_t kPostWriteRequestBit = 0x800000;      // a write ends with PostWrite
inline constexpr uint64_t kResetRequestBit = 0x1000000;         // a write ends with a reset
inline constexpr uint64_t kMainVersionBit = 0x2000000;          // MainVersionText
inline constexpr uint64_t kIdentityRereadBit = 0x10'0000'0000;  // RibbonCode, LaminatorConfig
// Set in HiddenGroupMask by the customer-characters read when it fails.
inline constexpr uint64_t kCustomerCharactersBit = 0x80000000;

enum TransferMode : int {
  TransferRead = 0,
  TransferWrite = 1,
};

// The dialog's members that a transfer changes besides the model. Written by the worker that
// runs the transfer, read by the dialog thread.
struct TransferState {
  std::atomic<uint64_t> HiddenGroupMask{0};  // bits of steps that failed; only ever added to
  std::atomic<int32_t> PostWritePending{0};
  std::atomic<int32_t> ResetPending{0};
  std::atomic<int32_t> RibbonCode{0};  // PrinterIdentityBlock byte 10

  void Hide(uint64_t bits) { HiddenGroupMask.fetch_or(bits); }
};

struct TransferContext {
  printercomm::PrinterPort& CommandPort;
  ParameterModel& Model;  // read mode fills it, write mode sends from it
  TransferState& State;
  HWND Owner;  // owner of the mode packets' message boxes
};

// Result: 1 every step was worked through (failed steps are in HiddenGroupMask); 0 the printer
// was busy, or the identity re-read gave fewer than 40 bytes; -1 the printer could not be
// opened (also again after a dropped TCP/IP connection) or a main-version reply could not be
// read; -2 the closing reset or post-write command could not be sent. delayMs lies between
// writing each command and reading its reply. The caller holds the transaction lock for the
// whole call, which runs on the caller's thread and shows no message of its own (the mode
// packets show theirs).
int TransferParameterGroups(const TransferContext& context, int mode, uint64_t mask,
                            const WCHAR* printerName, DWORD delayMs);
