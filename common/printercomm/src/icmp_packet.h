// The echo request and the reply matching of the ICMP echo client.
#pragma once

#include "printercomm/icmp_echo_client.h"

#include <cstddef>

namespace printercomm {

#pragma pack(push, 1)
// Echo request: the ICMP header and payload; the system adds the IPv4 header. Multi-byte
// fields are in host byte order.
struct EchoRequest {
  BYTE type;           // 0: 8, echo request
  BYTE code;           // 1: 0
  WORD checksum;       // 2: RFC 1071 over the 44 bytes, with this field 0
  WORD identifier;     // 4: low 16 bits of the process id
  WORD sequence;       // 6
  DWORD timestamp;     // 8: GetTimestampMs at sending
  BYTE padding[32];    // 12: 0
};
static_assert(offsetof(EchoRequest, type) == 0);
static_assert(offsetof(EchoRequest, code) == 1);
static_assert(offsetof(EchoRequest, checksum) == 2);
static_assert(offsetof(EchoRequest, identifier) == 4);
static_assert(offsetof(EchoRequest, sequence) == 6);
static_assert(offsetof(EchoRequest, timestamp) == 8);
static_assert(offsetof(EchoRequest, padding) == 12);
static_assert(sizeof(EchoRequest) == 44);
#pragma pack(pop)

inline constexpr BYTE kIcmpEchoRequest = 8;
inline constexpr BYTE kIcmpEchoReply = 0;

// Fills a 44-byte request, checksum included.
void BuildEchoRequest(BYTE* request, WORD identifier, WORD sequence, DWORD timestamp);
// The one's complement of the folded sum of the little-endian 16-bit words.
WORD IcmpChecksum(const BYTE* data, DWORD length);

// True when the datagram (IPv4 header first) is the echo reply of the given request; fills
// result from it, with t1 the receive time stamp.
bool MatchEchoReply(const BYTE* datagram, int length, WORD identifier, WORD sequence, DWORD t1,
                    EchoResult* result);

// The process-wide sequence counter: the next request's number.
WORD NextEchoSequence();

}  // namespace printercomm
