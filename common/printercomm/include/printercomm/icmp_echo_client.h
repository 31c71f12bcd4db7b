// ICMP echo (RFC 792) over a raw socket: one request, a bounded wait for its reply. The port
// lookup makes one client per open of a TCP/IP printer and tries it up to four times. A raw
// socket needs privileges: without them the client is not ready and every ping fails.
#pragma once

#include "unique_socket.h"

namespace printercomm {

struct EchoResult {
  WORD sequence;
  INT32 replyTimeMs;    // receive time stamp less the one the reply echoes
  INT32 payloadLength;  // received length less the IPv4 header and 12
  INT32 timeToLive;
};

class IcmpEchoClient {
 public:
  IcmpEchoClient();
  ~IcmpEchoClient();
  IcmpEchoClient(const IcmpEchoClient&) = delete;
  IcmpEchoClient& operator=(const IcmpEchoClient&) = delete;

  bool ready() const { return ready_; }

  // address: IPv4, network byte order. 1 when the matching reply came within 500 ms (with a
  // null result: as soon as the request was sent), else 0.
  int Ping(ULONG address, EchoResult* result);

 private:
  WinsockSession winsock_{MAKEWORD(1, 1)};
  UniqueWsaEvent event_;
  UniqueSocket socket_;
  DWORD identifier_ = 0;
  BYTE* request_ = nullptr;
  bool ready_ = false;
};

// Milliseconds of the local time, counted from the tick count of the process's first call.
DWORD GetTimestampMs();

}  // namespace printercomm
