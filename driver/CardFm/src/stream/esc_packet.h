// Layouts of the printer data stream's packets: an 8-byte header, then the body. Multi-byte
// fields are little-endian and written with the helpers below, since most sit unaligned.
#pragma once

#include <windows.h>

#include <cstddef>

#pragma pack(push, 1)

struct EscPacketHeader {
  BYTE Escape;         // 0  0x1B
  BYTE Command;        // 1
  BYTE Flag;           // 2
  BYTE Parameter;      // 3
  BYTE BodyLength[4];  // 4  u32, bytes of the body that follows
};
static_assert(offsetof(EscPacketHeader, Escape) == 0);
static_assert(offsetof(EscPacketHeader, Command) == 1);
static_assert(offsetof(EscPacketHeader, Flag) == 2);
static_assert(offsetof(EscPacketHeader, Parameter) == 3);
static_assert(offsetof(EscPacketHeader, BodyLength) == 4);
static_assert(sizeof(EscPacketHeader) == 8);

// Side start, job parameters, T, R, laminator, end of page, I and S.
struct FixedPacket {
  EscPacketHeader Header;  // 0  body length 8
  BYTE Body[8];            // 8
};
static_assert(offsetof(FixedPacket, Header) == 0);
static_assert(offsetof(FixedPacket, Body) == 8);
static_assert(sizeof(FixedPacket) == 16);

// The header of a 'D' packet; the plane bytes follow in a write of their own.
struct PanelDataHeader {
  EscPacketHeader Header;  // 0  body length: plane bytes + 24
  CHAR Name[8];            // 8  ASCII, NUL-padded; eight characters fill it unterminated
  BYTE Mark;               // 16 0xFF
  BYTE Width[2];           // 17 s16, right - left of the panel area
  BYTE Height[2];          // 19 s16, bottom - top
  BYTE Ribbon;             // 21 RibbonType
  BYTE Mode;               // 22
  BYTE FirstLine[2];       // 23 s16, top of the panel area
  BYTE Compressed;         // 25 1: the plane bytes are one LZO1X-1 block
  BYTE Reserved26[6];      // 26
};
static_assert(offsetof(PanelDataHeader, Header) == 0);
static_assert(offsetof(PanelDataHeader, Name) == 8);
static_assert(offsetof(PanelDataHeader, Mark) == 16);
static_assert(offsetof(PanelDataHeader, Width) == 17);
static_assert(offsetof(PanelDataHeader, Height) == 19);
static_assert(offsetof(PanelDataHeader, Ribbon) == 21);
static_assert(offsetof(PanelDataHeader, Mode) == 22);
static_assert(offsetof(PanelDataHeader, FirstLine) == 23);
static_assert(offsetof(PanelDataHeader, Compressed) == 25);
static_assert(offsetof(PanelDataHeader, Reserved26) == 26);
static_assert(sizeof(PanelDataHeader) == 32);
inline constexpr DWORD kPanelDescriptorBytes = sizeof(PanelDataHeader) - sizeof(EscPacketHeader);

// 'C' or 'M' area packet.
struct AreaPacket {
  EscPacketHeader Header;  // 0  body length 24
  BYTE Values[4][2];       // 8  u16 each, the rectangle's four values in their order
  BYTE Reserved16[16];     // 16
};
static_assert(offsetof(AreaPacket, Header) == 0);
static_assert(offsetof(AreaPacket, Values) == 8);
static_assert(offsetof(AreaPacket, Reserved16) == 16);
static_assert(sizeof(AreaPacket) == 32);

struct AreaEntry {
  BYTE Mark;          // 0  'E'
  BYTE Index;         // 1
  BYTE Values[4][2];  // 2  u16 each; all zero for an empty area
};
static_assert(offsetof(AreaEntry, Mark) == 0);
static_assert(offsetof(AreaEntry, Index) == 1);
static_assert(offsetof(AreaEntry, Values) == 2);
static_assert(sizeof(AreaEntry) == 10);

// 'N' packet: four area entries.
struct AreaListPacket {
  EscPacketHeader Header;  // 0  body length 40
  AreaEntry Entries[4];    // 8, 18, 28, 38
};
static_assert(offsetof(AreaListPacket, Header) == 0);
static_assert(offsetof(AreaListPacket, Entries) == 8);
static_assert(sizeof(AreaListPacket) == 48);

#pragma pack(pop)

inline void PutU16Le(BYTE* out, WORD value) {
  out[0] = static_cast<BYTE>(value);
  out[1] = static_cast<BYTE>(value >> 8);
}
inline void PutU32Le(BYTE* out, DWORD value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}
