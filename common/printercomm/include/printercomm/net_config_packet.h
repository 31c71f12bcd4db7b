// The datagrams of the printer network interface's protocol on UDP port 1901. Every packet is
// 0xFF, its total length less 3, a command, the payload and a checksum (the sum modulo 256 of
// every byte but the first and the last).
#pragma once

#include <windows.h>

#include <cstddef>

namespace printercomm {

inline constexpr WORD kNetConfigPort = 1901;
inline constexpr BYTE kNetConfigMarker = 0xFF;
inline constexpr BYTE kNetConfigSearch = 0x01;
inline constexpr BYTE kNetConfigReadConfig = 0x03;
inline constexpr BYTE kNetConfigDeviceInfo = 0x06;

#pragma pack(push, 1)

// A search answer: one per interface.
struct DiscoveryRecord {
  BYTE marker;          // 0: 0xFF
  BYTE length;          // 1: 33
  BYTE command;         // 2
  BYTE reserved1[2];    // 3..4: not interpreted
  BYTE address[4];      // 5..8: IPv4 address, last octet first (byte 8 is the first octet)
  BYTE mac[6];          // 9..14: MAC address
  BYTE reserved2[20];   // 15..34: not interpreted
  BYTE checksum;        // 35
};
static_assert(offsetof(DiscoveryRecord, marker) == 0);
static_assert(offsetof(DiscoveryRecord, length) == 1);
static_assert(offsetof(DiscoveryRecord, command) == 2);
static_assert(offsetof(DiscoveryRecord, reserved1) == 3);
static_assert(offsetof(DiscoveryRecord, address) == 5);
static_assert(offsetof(DiscoveryRecord, mac) == 9);
static_assert(offsetof(DiscoveryRecord, reserved2) == 15);
static_assert(offsetof(DiscoveryRecord, checksum) == 35);
static_assert(sizeof(DiscoveryRecord) == 36);

// Read configuration (0x03) and device information (0x06), addressed to one interface.
struct NetConfigRequest {
  BYTE marker;        // 0: 0xFF
  BYTE length;        // 1: 19
  BYTE command;       // 2
  BYTE mac[6];        // 3..8: the interface's MAC address
  char account[6];    // 9..14: the account word, NUL-terminated
  char password[6];   // 15..20: the account word again
  BYTE checksum;      // 21
};
static_assert(offsetof(NetConfigRequest, marker) == 0);
static_assert(offsetof(NetConfigRequest, length) == 1);
static_assert(offsetof(NetConfigRequest, command) == 2);
static_assert(offsetof(NetConfigRequest, mac) == 3);
static_assert(offsetof(NetConfigRequest, account) == 9);
static_assert(offsetof(NetConfigRequest, password) == 15);
static_assert(offsetof(NetConfigRequest, checksum) == 21);
static_assert(sizeof(NetConfigRequest) == 22);

// The printer utility's copy of a configuration reply, in the reply's own layout. Nothing in
// the system reads the fields.
struct NetInterfaceConfigRecord {
  BYTE block1[16];   // 0
  BYTE block2[16];   // 16
  BYTE block3[16];   // 32
  BYTE block4[16];   // 48
  BYTE word1[2];     // 64
  BYTE byte1;        // 66
  BYTE block5[62];   // 67
  BYTE byte2;        // 129
  BYTE block6[60];   // 130
  BYTE word2[2];     // 190
  BYTE byte3;        // 192
  BYTE tail1[62];    // 193: only from a reply of exactly 256 bytes
  BYTE tail2;        // 255: likewise
};
static_assert(offsetof(NetInterfaceConfigRecord, block2) == 16);
static_assert(offsetof(NetInterfaceConfigRecord, block3) == 32);
static_assert(offsetof(NetInterfaceConfigRecord, block4) == 48);
static_assert(offsetof(NetInterfaceConfigRecord, word1) == 64);
static_assert(offsetof(NetInterfaceConfigRecord, byte1) == 66);
static_assert(offsetof(NetInterfaceConfigRecord, block5) == 67);
static_assert(offsetof(NetInterfaceConfigRecord, byte2) == 129);
static_assert(offsetof(NetInterfaceConfigRecord, block6) == 130);
static_assert(offsetof(NetInterfaceConfigRecord, word2) == 190);
static_assert(offsetof(NetInterfaceConfigRecord, byte3) == 192);
static_assert(offsetof(NetInterfaceConfigRecord, tail1) == 193);
static_assert(offsetof(NetInterfaceConfigRecord, tail2) == 255);
static_assert(sizeof(NetInterfaceConfigRecord) == 256);

#pragma pack(pop)

inline constexpr DWORD kNetConfigHeadLength = offsetof(NetInterfaceConfigRecord, tail1);

// The status monitor's and the plug-ins' copy of a configuration reply: its payload.
struct NetInterfacePayload {
  BYTE payload[65];
  DWORD length;
};

// The sum modulo 256 of bytes 1 .. length - 2.
BYTE NetConfigChecksum(const BYTE* packet, DWORD length);
// True when the packet is marked, its length byte matches and its checksum is right.
bool IsFramedNetConfigPacket(const BYTE* packet, DWORD length);

}  // namespace printercomm
