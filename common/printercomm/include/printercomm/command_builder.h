// The printer's GS (0x1D), FS (0x1C) and ESC (0x1B) commands, built from a command id, a
// 16-bit sub-code and optional data. Held by the printer utility's variant only.
#pragma once

#include <windows.h>

// Command ids the caller passes.
enum PrinterCommandId : DWORD {
  kExtendedReadCommand = 0x03,
  kInfoReadCommand = 0x41,
  kDataReadCommand = 0x52,
  kDataWriteCommand = 0x57,
  kGroupReadCommand = 0x72,
  kGroupWriteCommand = 0x77,
  kRfidCommand = 0xAA,
  kPostWriteCommand = 0x130,
  kPrinterControl40 = 0x240,
  kPrinterControl45 = 0x245,
  kPrinterControl51 = 0x251,
  kPrinterControl52 = 0x252,
  kModePacket0 = 0x1A00,
  kModePacket1 = 0x1A01,
  kModePacket2 = 0x1A02,
  kPrinterResetCommand = 0x1B49,
  kDataRead88Command = 0x5288,
};

// Builds one command. Result: its length; 0 for an id or sub-code that builds nothing (the
// out values untouched); -1 for missing data or a caller buffer too small (nothing written).
// *buffer null: a zero-filled buffer of exactly the command's length is allocated with new[]
// and handed out (the caller frees it with delete[]). Otherwise the command is written into
// *buffer, whose size *length gives; *length then receives the command's length, except for
// the info and group read and the group write, which leave the caller's value.
int BuildPrinterCommand(DWORD id, WORD subCode, const BYTE* data, DWORD dataLength, BYTE** buffer,
                        DWORD* length);
