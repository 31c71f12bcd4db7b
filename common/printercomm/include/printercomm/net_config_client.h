// The client of the printer network interface on UDP port 1901: a broadcast search that every
// interface answers with a DiscoveryRecord, and the read-configuration and device-information
// requests addressed to one interface by its MAC address.
//
// One caller thread uses a client at a time; a search runs a receive thread of its own that
// queues the answers and ends when none comes within the reply time-out. The client is busy
// (every operation answers kNetConfigBusy) from the start of an operation until it ends; a
// search stays busy until its receive thread has gone idle. A reply whose framing fails, or
// that comes from another address than the one a unicast request went to, is ignored.
#pragma once

#include "unique_socket.h"

#include "critical_section.h"
#include "printercomm/net_config_packet.h"
#include "printercomm/variant.h"
#include "unique_handle.h"

#include <deque>
#include <optional>
#include <type_traits>
#include <vector>

namespace printercomm {

enum NetConfigResult : int {
  kNetConfigDone = 0,  // done, or (search) started
  kNetConfigBusy = 1,
  kNetConfigFailed = 2,  // socket, bind, send or receive-thread failure
  kNetConfigNoReply = 3,
};

// What a read configuration keeps: the reply whole in the utility, its payload elsewhere.
using NetInterfaceConfig = std::conditional_t<kVariant == Variant::Utility,
                                              NetInterfaceConfigRecord, NetInterfacePayload>;

// A request as the plug-ins prepare it: the packet's bytes 0..20 and, for the long kinds,
// their payload.
struct NetConfigRequestRecord {
  BYTE head[21];
  const BYTE* payload;
  BYTE checksum;
};

class NetConfigClient {
 public:
  NetConfigClient();
  // Stops a running search and closes the socket.
  ~NetConfigClient();
  NetConfigClient(const NetConfigClient&) = delete;
  NetConfigClient& operator=(const NetConfigClient&) = delete;

  // The address requests go to instead of the broadcast; "" goes back to the broadcast.
  // False for a null text. At most 260 bytes are kept.
  bool SetTargetAddress(const char* address);
  // The local address a broadcast is sent from (at most 64 characters); null or "" for none.
  void SetLocalAddress(const char* address);

  int Search();
  // The oldest queued answer of the search; false when the queue is empty.
  bool PopDiscoveryRecord(DiscoveryRecord* record);
  int ReadConfig(const DiscoveryRecord& record);
  // Copies at most size payload bytes of the answer into buffer; *length gets the payload's
  // length.
  int QueryDeviceInfo(const DiscoveryRecord& record, BYTE* buffer, DWORD size, DWORD* length);

  void SetIdle();
  bool IsIdle();
  // Stops a running search, closes the socket (with its WSACleanup), frees the buffers and
  // empties the queue.
  void CloseSocket();

  // Builds the send buffer for a request kind: 1 search, 3 read configuration, 19 device
  // information, and the other kinds the interface knows. False (send buffer empty) for a
  // kind without a form.
  bool PrepareRequest(NetConfigRequestRecord* request, int kind);

  const NetInterfaceConfig& Config() const { return config_; }
  DWORD ReplyTimeout() const { return reply_timeout_; }

  // The record the port lookup matched last (valid when has_matched_record()).
  void SetMatchedRecord(const DiscoveryRecord& record);
  // Forgets the record: its bytes become zero.
  void ClearMatchedRecord() {
    matched_record_ = {};
    has_matched_record_ = false;
  }
  bool has_matched_record() const { return has_matched_record_; }
  const DiscoveryRecord& matched_record() const { return matched_record_; }

 private:
  // Takes idle: false (busy) when another operation runs.
  bool Begin();
  bool OpenSocket();
  bool SendPacket(DWORD length);
  bool ReceivePacket(DWORD size);
  void CloseSocketOnly();
  void JoinReceiveThread();
  // Sends a configuration-type request and waits for its reply; on kNetConfigDone the reply
  // is in reply_buffer_ and the caller ends the operation.
  int Request(const DiscoveryRecord& record, BYTE command, int kind, DWORD replySize);
  bool Accepts(const sockaddr_in& from, const BYTE* packet, DWORD length) const;
  static DWORD WINAPI ReceiveThreadMain(LPVOID self);
  void ReceiveThread();

  std::optional<WinsockSession> winsock_;  // started for socket_
  UniqueSocket socket_;
  sockaddr_in target_{};
  bool unicast_ = false;
  std::vector<BYTE> send_buffer_;
  std::vector<BYTE> reply_buffer_;
  DWORD reply_length_ = 0;
  // What the receive thread shares with the caller's thread: idle_ and the queue it fills.
  CriticalSection lock_;
  bool idle_ = true;
  std::deque<DiscoveryRecord> queue_;
  DWORD reply_timeout_ = 500;
  UniqueEvent thread_start_event_;
  UniqueThread receive_thread_;
  UniqueWsaEvent receive_event_;
  volatile LONG stop_thread_ = 0;
  char target_address_[261] = {};
  char local_address_[65] = {};
  NetInterfaceConfig config_{};
  DiscoveryRecord matched_record_{};
  bool has_matched_record_ = false;
};

}  // namespace printercomm
