// Reading and writing multi-byte fields of the wire formats, whatever their alignment.
#pragma once

#include <windows.h>

namespace printercomm {

// High byte first: 0x0102 is stored as 01 02, where PutU16Le stores 02 01.
inline void PutU16Be(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v & 0xFF);
}
inline WORD GetU16Be(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
inline void PutU16Le(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v & 0xFF);
  p[1] = static_cast<BYTE>(v >> 8);
}
inline WORD GetU16Le(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline void PutU32Le(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}
// Each byte is widened to DWORD before its shift; as a plain int, a top byte of 0x80 or more would
// be shifted into the sign bit.
inline DWORD GetU32Le(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace printercomm
