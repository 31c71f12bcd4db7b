// The PrinterIdentityBlock: the printer's answer to the identity request, up to 256 bytes, of
// which users need at least 40. Only the fields named here mean anything to the system; the
// other bytes are the printer's and are carried unchanged.
#pragma once

#include <windows.h>

#include <cstddef>

namespace printercomm {

inline constexpr DWORD kIdentityBlockSize = 256;
inline constexpr DWORD kIdentityBlockMinimum = 40;

#pragma pack(push, 1)

struct PrinterIdentityBlock {
  BYTE reserved1[10];   // 0
  BYTE ribbonType;      // 10: the loaded RibbonType
  BYTE reserved2[3];    // 11
  BYTE duplexUnit[4];   // 14: u32 little-endian, bit 0 set when a duplex unit is fitted
  BYTE reserved3[2];    // 18
  BYTE ribbonMask[4];   // 20: u32 little-endian, bit n set when RibbonType n is accepted
  BYTE reserved4[9];    // 24
  BYTE laminators;      // 33: 0 none, 1 one, 2 or 3 two
  BYTE reserved5[222];  // 34
};
static_assert(offsetof(PrinterIdentityBlock, reserved1) == 0);
static_assert(offsetof(PrinterIdentityBlock, ribbonType) == 10);
static_assert(offsetof(PrinterIdentityBlock, reserved2) == 11);
static_assert(offsetof(PrinterIdentityBlock, duplexUnit) == 14);
static_assert(offsetof(PrinterIdentityBlock, reserved3) == 18);
static_assert(offsetof(PrinterIdentityBlock, ribbonMask) == 20);
static_assert(offsetof(PrinterIdentityBlock, reserved4) == 24);
static_assert(offsetof(PrinterIdentityBlock, laminators) == 33);
static_assert(offsetof(PrinterIdentityBlock, reserved5) == 34);
static_assert(sizeof(PrinterIdentityBlock) == kIdentityBlockSize);

#pragma pack(pop)

// The block laid over a buffer of kIdentityBlockSize bytes: a whole answer, or the identity a
// simulated printer gives.
inline PrinterIdentityBlock& IdentityBlockIn(BYTE* bytes) {
  return *reinterpret_cast<PrinterIdentityBlock*>(bytes);
}

}  // namespace printercomm
