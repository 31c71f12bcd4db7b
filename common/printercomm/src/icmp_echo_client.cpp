/*
 * Sends ICMP echo requests over a raw socket and waits up to 500 ms for the matching reply. The
 * constructor prepares WinSock, the event, the socket and the request buffer in that order and
 * sets ready_ last; without it Ping returns 0. Ping stamps each request with the process's
 * identifier, a sequence number shared by all clients and the send time. MatchEchoReply uses the
 * first two to pick out its reply and the echoed time to measure the delay.
 */
#include "icmp_packet.h"

#include "byte_order.h"
#include "printercomm/variant.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace printercomm {
namespace {

constexpr DWORD kRequestSize = sizeof(EchoRequest);
constexpr DWORD kReplyLimitMs = 500;
constexpr DWORD kWaitSliceMs = 100;
constexpr int kReceiveSize = 256;

std::atomic<WORD> g_sequence{0};

LONGLONG LocalTimeMs() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME file;
  SystemTimeToFileTime(&now, &file);
  ULONGLONG ticks = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  // FILETIME counts units of 100 ns, 10000 to the millisecond.
  return static_cast<LONGLONG>(ticks / 10000);
}

struct TimeBase {
  DWORD tick = GetTickCount();
  LONGLONG ms = LocalTimeMs();
};

}  // namespace

// Adds the time elapsed since the first call to the tick count taken then: a base of 5000 gives
// 5250 after 250 ms. Unsigned differences of two stamps stay right when the value wraps.
DWORD GetTimestampMs() {
  static const TimeBase base;
  return base.tick + static_cast<DWORD>(LocalTimeMs() - base.ms);
}

// The first number is 1, and 65535 is followed by 0. The atomic step keeps concurrent callers from
// drawing the same number.
WORD NextEchoSequence() { return static_cast<WORD>(g_sequence.fetch_add(1) + 1); }

// An odd last byte counts as a low byte. The second fold takes up a carry made by the first:
// 0x1FFFF becomes 0x10000, then 1, and the result is 0xFFFE. Words are read and the result is
// stored low byte first, which gives the correct bytes on the wire.
WORD IcmpChecksum(const BYTE* data, DWORD length) {
  DWORD sum = 0;
  for (DWORD i = 0; i + 1 < length; i += 2) sum += GetU16Le(data + i);
  if (length & 1) sum += data[length - 1];
  sum = (sum & 0xFFFF) + (sum >> 16);
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<WORD>(~sum & 0xFFFF);
}

void BuildEchoRequest(BYTE* request, WORD identifier, WORD sequence, DWORD timestamp) {
  std::memset(request, 0, kRequestSize);
  request[offsetof(EchoRequest, type)] = kIcmpEchoRequest;
  PutU16Le(request + offsetof(EchoRequest, identifier), identifier);
  PutU16Le(request + offsetof(EchoRequest, sequence), sequence);
  PutU32Le(request + offsetof(EchoRequest, timestamp), timestamp);
  // Written last, since the sum covers all other fields and must be taken while the checksum field
  // is still zero.
  PutU16Le(request + offsetof(EchoRequest, checksum), IcmpChecksum(request, kRequestSize));
}

bool MatchEchoReply(const BYTE* datagram, int length, WORD identifier, WORD sequence, DWORD t1,
                    EchoResult* result) {
  if (length < 20) return false;
  // A raw socket delivers the IP header too; its length is the low four bits in units of four
  // bytes, so 0x45 means 20.
  const int headerLength = (datagram[0] & 0x0F) * 4;
  // The ICMP fields read here end with the echoed time stamp.
  if (headerLength < 20 || length < headerLength + 12) return false;
  const BYTE* icmp = datagram + headerLength;
  // The socket may also receive ICMP traffic meant for other programs, so type, identifier and
  // sequence all have to agree.
  if (icmp[offsetof(EchoRequest, type)] != kIcmpEchoReply ||
      GetU16Le(icmp + offsetof(EchoRequest, identifier)) != identifier ||
      GetU16Le(icmp + offsetof(EchoRequest, sequence)) != sequence)
    return false;
  if (result) {
    result->sequence = sequence;
    result->replyTimeMs =
        static_cast<INT32>(t1 - GetU32Le(icmp + offsetof(EchoRequest, timestamp)));
    // A datagram of 60 bytes with a 20-byte header leaves 28 here.
    result->payloadLength = length - headerLength - 12;
    result->timeToLive = datagram[8];
  }
  return true;
}

IcmpEchoClient::IcmpEchoClient() {
  if (!winsock_.Started()) {
    std::printf("WSAStartup() failed: %d\n", static_cast<int>(GetLastError()));
    return;
  }
  event_.Reset(WSACreateEvent());
  identifier_ = GetCurrentProcessId();
  socket_.Reset(WSASocketW(AF_INET, SOCK_RAW, IPPROTO_ICMP, nullptr, 0, 0));
  if (!socket_) {
    if constexpr (kVariant != Variant::PlugIn)
      std::fprintf(stderr, "WSASocket() failed:%d\n", WSAGetLastError());
    return;
  }
  // This also makes the socket non-blocking, so recvfrom in Ping cannot hang.
  if (!event_ || WSAEventSelect(socket_.Get(), event_.Get(), FD_READ) == SOCKET_ERROR) return;
  request_ = new (std::nothrow) BYTE[kRequestSize];
  ready_ = request_ != nullptr;
}

IcmpEchoClient::~IcmpEchoClient() {
  delete[] request_;
}

// The address is in network byte order. With a null result the function only sends and returns 1
// without waiting; otherwise 1 means that a matching reply filled the result.
int IcmpEchoClient::Ping(ULONG address, EchoResult* result) {
  if (!ready_) return 0;
  const DWORD t0 = GetTimestampMs();
  const WORD sequence = NextEchoSequence();
  // Only the low 16 bits fit the field: process id 70000 is sent as 4464.
  const WORD identifier = static_cast<WORD>(identifier_ & 0xFFFF);
  BuildEchoRequest(request_, identifier, sequence, t0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  if (sendto(socket_.Get(), reinterpret_cast<const char*>(request_), kRequestSize, 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to) == SOCKET_ERROR)
    return 0;
  if (!result) return 1;
  BYTE reply[kReceiveSize];
  const WSAEVENT event = event_.Get();
  // Waiting in slices of 100 ms lets the limit be checked while nothing arrives; the last slice
  // may run slightly past it.
  while (GetTimestampMs() - t0 < kReplyLimitMs) {
    if (WSAWaitForMultipleEvents(1, &event, FALSE, kWaitSliceMs, FALSE) != WSA_WAIT_EVENT_0)
      continue;
    WSANETWORKEVENTS events{};
    // This call also resets the event, which would otherwise stay signalled and turn the wait into
    // a busy loop.
    if (WSAEnumNetworkEvents(socket_.Get(), event, &events) == SOCKET_ERROR ||
        !(events.lNetworkEvents & FD_READ))
      continue;
    const DWORD t1 = GetTimestampMs();
    sockaddr_in from{};
    int fromLength = sizeof from;
    int n = recvfrom(socket_.Get(), reinterpret_cast<char*>(reply), sizeof reply, 0,
                     reinterpret_cast<sockaddr*>(&from), &fromLength);
    // A foreign or late datagram is dropped and the wait goes on within the same limit.
    if (n != SOCKET_ERROR && MatchEchoReply(reply, n, identifier, sequence, t1, result)) return 1;
  }
  return 0;
}

}  // namespace printercomm
