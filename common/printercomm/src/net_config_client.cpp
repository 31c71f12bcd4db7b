/*
 * Exchanges short framed packets with network interfaces over UDP, one operation at a time. Begin
 * claims the client by clearing idle_, and each operation has to end in SetIdle or later ones
 * answer busy. Search broadcasts and returns at once; a receive thread then queues the answers for
 * PopDiscoveryRecord until a quiet period makes the client idle. ReadConfig and QueryDeviceInfo go
 * through Request, which waits for the reply in the calling thread and leaves it in reply_buffer_
 * to be copied out before the socket is closed. The lock covers idle_ and queue_; the socket and
 * buffers rely on the thread being joined first.
 */
#include "printercomm/net_config_client.h"

#include "account_word.h"

#include <algorithm>
#include <cstring>

namespace printercomm {
namespace {

constexpr DWORD kSearchReplyTimeout = 1000;
constexpr DWORD kThreadStartTimeout = 3000;
constexpr DWORD kRequestLength = sizeof(NetConfigRequest);
constexpr DWORD kConfigReplySize = kVariant == Variant::Utility ? 256 : 69;
constexpr DWORD kDeviceInfoReplySize = 64;

// The length is head plus payload plus one checksum byte: 21 + 65 + 1 = 87 for kind 5, 3 + 0 + 1 =
// 4 for kind 1.
struct RequestKind {
  int kind;
  DWORD length;
  DWORD head;     // bytes of the record's head copied
  DWORD payload;  // bytes of the record's payload copied after them
};

constexpr RequestKind kRequestKinds[] = {
    {.kind = 1, .length = 4, .head = 3, .payload = 0},
    {.kind = 2, .length = 22, .head = 21, .payload = 0},
    {.kind = 3, .length = 22, .head = 21, .payload = 0},
    {.kind = 4, .length = 22, .head = 21, .payload = 0},
    {.kind = 5, .length = 87, .head = 21, .payload = 65},
    {.kind = 6, .length = 85, .head = 21, .payload = 63},
    {.kind = 8, .length = 85, .head = 21, .payload = 63},
    {.kind = 16, .length = 22, .head = 21, .payload = 0},
    {.kind = 17, .length = 22, .head = 21, .payload = 0},
    {.kind = 18, .length = 22, .head = 21, .payload = 0},
    {.kind = 19, .length = 22, .head = 21, .payload = 0},
};
constexpr int kSearchKind = 1, kReadConfigKind = 3, kDeviceInfoKind = 19;

// The utility keeps the reply in its own layout: the head always (what the reply lacks of
// it as zeros), the tail only from a reply that has it whole.
[[maybe_unused]] void KeepConfig(NetInterfaceConfigRecord* config, const BYTE* reply, DWORD length) {
  // The copy does not look at the reply's length: ReceivePacket sizes the buffer for the largest
  // reply and zeroes it, so a short reply is followed by zeros.
  auto* bytes = reinterpret_cast<BYTE*>(config);
  std::memcpy(bytes, reply, kNetConfigHeadLength);
  if (length == sizeof *config)
    std::memcpy(bytes + kNetConfigHeadLength, reply + kNetConfigHeadLength,
                sizeof *config - kNetConfigHeadLength);
}

// The other deliverables keep the payload.
[[maybe_unused]] void KeepConfig(NetInterfacePayload* config, const BYTE* reply, DWORD length) {
  // Four bytes frame the payload: marker, length, command and the closing checksum. A 69-byte
  // reply leaves 65, taken from byte 3. The framing check has refused anything under 4 bytes, so
  // the subtraction cannot wrap.
  config->length = length - 4;
  std::memcpy(config->payload, reply + 3, config->length);
}

}  // namespace

// Sums all but the marker and the last byte, so the checksum's own place may hold anything. For a
// 22-byte packet these are bytes 1 to 20. Writing the bound as i + 1 keeps a length of 0 from
// wrapping.
BYTE NetConfigChecksum(const BYTE* packet, DWORD length) {
  unsigned sum = 0;
  for (DWORD i = 1; i + 1 < length; ++i) sum += packet[i];
  return static_cast<BYTE>(sum & 0xFF);
}

// The length byte counts neither marker, itself nor checksum: a 64-byte reply carries 61. Testing
// for 4 bytes first keeps the reads that follow inside the packet.
bool IsFramedNetConfigPacket(const BYTE* packet, DWORD length) {
  return length >= 4 && packet[0] == kNetConfigMarker && packet[1] == length - 3 &&
         packet[length - 1] == NetConfigChecksum(packet, length);
}

NetConfigClient::NetConfigClient() = default;

// The receive thread works on this object, so it has to be joined before the members go.
NetConfigClient::~NetConfigClient() {
  CloseSocket();
}

// Takes effect at the next OpenSocket. An empty text returns to broadcasting, null changes
// nothing, and a text too long for the field is cut but stays terminated.
bool NetConfigClient::SetTargetAddress(const char* address) {
  if (!address) return false;
  std::memset(target_address_, 0, sizeof target_address_);
  std::strncpy(target_address_, address, sizeof target_address_ - 1);
  return true;
}

// Used only for broadcasts, to choose the adapter; null or an empty text leaves the choice to the
// system.
void NetConfigClient::SetLocalAddress(const char* address) {
  std::memset(local_address_, 0, sizeof local_address_);
  if (address) std::strncpy(local_address_, address, sizeof local_address_ - 1);
}

void NetConfigClient::SetIdle() {
  ScopedLock lock(lock_);
  idle_ = true;
}

bool NetConfigClient::IsIdle() {
  ScopedLock lock(lock_);
  return idle_;
}

bool NetConfigClient::Begin() {
  {
    // Test and claim share one lock, so two callers cannot both start. The lock is released before
    // the join because the thread needs it in IsIdle and SetIdle to finish.
    ScopedLock lock(lock_);
    if (!idle_) return false;
    idle_ = false;
  }
  // The last search's thread has gone idle; it is joined before its socket is reused.
  JoinReceiveThread();
  return true;
}

void NetConfigClient::JoinReceiveThread() {
  if (!receive_thread_) return;
  // The idle flag alone cannot stop the thread here, since Begin has already cleared it again.
  InterlockedExchange(&stop_thread_, 1);
  // Wakes the thread at once instead of after its reply time-out; it finds no datagram, loops and
  // sees the stop flag.
  if (receive_event_) WSASetEvent(receive_event_.Get());
  WaitForSingleObject(receive_thread_.Get(), INFINITE);
  receive_thread_.Reset();
  // Cleared, and the events closed, only after the thread has ended; a flag left set would stop
  // the next thread before it listened.
  InterlockedExchange(&stop_thread_, 0);
  receive_event_.Reset();
  thread_start_event_.Reset();
}

void NetConfigClient::CloseSocket() {
  SetIdle();
  JoinReceiveThread();
  CloseSocketOnly();
}

// Does not join, so the receive thread must have ended before this is called. Answers not yet
// popped and the last reply are lost.
void NetConfigClient::CloseSocketOnly() {
  socket_.Reset();
  winsock_.reset();
  send_buffer_.clear();
  reply_buffer_.clear();
  reply_length_ = 0;
  ScopedLock lock(lock_);
  queue_.clear();
}

bool NetConfigClient::OpenSocket() {
  winsock_.emplace(MAKEWORD(2, 0));
  if (winsock_->Started()) socket_.Reset(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (!socket_) {
    winsock_.reset();
    return false;
  }
  std::memset(&target_, 0, sizeof target_);
  target_.sin_family = AF_INET;
  target_.sin_port = htons(kNetConfigPort);
  // Also decides later, in Accepts, whether the sender is checked.
  unicast_ = target_address_[0] != '\0';
  if (unicast_) {
    // A target that is no address must not turn into a broadcast.
    ULONG address = inet_addr(target_address_);
    if (address == INADDR_NONE && std::strcmp(target_address_, "255.255.255.255") != 0) {
      CloseSocketOnly();
      return false;
    }
    target_.sin_addr.s_addr = address;
  } else {
    target_.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    if (local_address_[0]) {
      // The port stays 0, so the system picks a free one.
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = inet_addr(local_address_);
      if (bind(socket_.Get(), reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
        CloseSocketOnly();
        return false;
      }
    }
    BOOL on = TRUE;
    setsockopt(socket_.Get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
               sizeof on);
  }
  // A wake-up without a datagram then gives WSAEWOULDBLOCK instead of blocking in recvfrom; the
  // waiting is done on events.
  u_long nonBlocking = 1;
  ioctlsocket(socket_.Get(), FIONBIO, &nonBlocking);
  return true;
}

// The length must be that of the packet PrepareRequest built. After a failed preparation the
// buffer is empty and nothing is sent.
bool NetConfigClient::SendPacket(DWORD length) {
  int sent = SOCKET_ERROR;
  if (length == send_buffer_.size() && length > 0)
    sent = sendto(socket_.Get(), reinterpret_cast<const char*>(send_buffer_.data()),
                  static_cast<int>(length), 0, reinterpret_cast<const sockaddr*>(&target_),
                  sizeof target_);
  return sent == static_cast<int>(length);
}

bool NetConfigClient::Accepts(const sockaddr_in& from, const BYTE* packet, DWORD length) const {
  // After a broadcast any sender may answer, and only the framing counts.
  if (unicast_ && (from.sin_addr.s_addr != target_.sin_addr.s_addr ||
                   from.sin_port != target_.sin_port))
    return false;
  return IsFramedNetConfigPacket(packet, length);
}

bool NetConfigClient::ReceivePacket(DWORD size) {
  reply_buffer_.assign(size, 0);
  reply_length_ = 0;
  const UniqueWsaEvent owned(WSACreateEvent());
  if (!owned) return false;
  const WSAEVENT event = owned.Get();
  WSAEventSelect(socket_.Get(), event, FD_READ);
  const DWORD start = GetTickCount();
  bool received = false;
  for (;;) {
    // The time-out covers the whole wait: with 1000 ms, an unwanted datagram after 400 leaves 600.
    // The unsigned difference stays right when the tick count wraps.
    DWORD elapsed = GetTickCount() - start;
    DWORD wait = elapsed < reply_timeout_ ? reply_timeout_ - elapsed : 0;
    DWORD result = wait ? WSAWaitForMultipleEvents(1, &event, FALSE, wait, FALSE)
                        : WSA_WAIT_TIMEOUT;
    if (result == WSA_WAIT_TIMEOUT) {
      SetIdle();
      break;
    }
    if (result != WSA_WAIT_EVENT_0) break;
    WSAResetEvent(event);
    sockaddr_in from{};
    int fromLength = sizeof from;
    int n = recvfrom(socket_.Get(), reinterpret_cast<char*>(reply_buffer_.data()),
                     static_cast<int>(size), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n == SOCKET_ERROR) {
      int error = WSAGetLastError();
      // A datagram too long for the reply buffer ends the wait as no reply.
      if (error != WSAEWOULDBLOCK) break;
    } else if (Accepts(from, reply_buffer_.data(), static_cast<DWORD>(n))) {
      reply_length_ = static_cast<DWORD>(n);
      received = true;
      break;
    }
    // Wipes a refused datagram, so that its bytes cannot show up behind a shorter reply accepted
    // later.
    std::fill(reply_buffer_.begin(), reply_buffer_.end(), 0);
  }
  // Detaches the socket from the event before the event is closed on return.
  WSAEventSelect(socket_.Get(), nullptr, 0);
  return received;
}

// The kind selects a row of the table and is not the command byte. A null request or unknown kind
// leaves the send buffer empty; a null payload goes out as zeros.
bool NetConfigClient::PrepareRequest(NetConfigRequestRecord* request, int kind) {
  send_buffer_.clear();
  if (!request) return false;
  const RequestKind* form = nullptr;
  for (const RequestKind& k : kRequestKinds)
    if (k.kind == kind) form = &k;
  if (!form) return false;
  send_buffer_.assign(form->length, 0);
  std::memcpy(send_buffer_.data(), request->head, form->head);
  if (form->payload && request->payload)
    std::memcpy(send_buffer_.data() + form->head, request->payload, form->payload);
  request->checksum = NetConfigChecksum(send_buffer_.data(), form->length);
  send_buffer_.back() = request->checksum;
  return true;
}

// Done means that the search has started, not that anything was found. The client stays busy until
// the thread goes idle.
int NetConfigClient::Search() {
  if (!Begin()) return kNetConfigBusy;
  CloseSocketOnly();
  if (!OpenSocket()) {
    SetIdle();
    return kNetConfigFailed;
  }
  // Later requests wait by this value too, as long as nothing changes it.
  reply_timeout_ = kSearchReplyTimeout;
  thread_start_event_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  receive_event_.Reset(WSACreateEvent());
  if (thread_start_event_ && receive_event_)
    receive_thread_.Reset(CreateThread(nullptr, 0, ReceiveThreadMain, this, 0, nullptr));
  // The request goes out only once the thread has registered for incoming datagrams.
  if (!receive_thread_ ||
      WaitForSingleObject(thread_start_event_.Get(), kThreadStartTimeout) != WAIT_OBJECT_0) {
    SetIdle();
    JoinReceiveThread();
    return kNetConfigFailed;
  }
  NetConfigRequestRecord search{};
  search.head[0] = kNetConfigMarker;
  search.head[1] = 0x01;
  search.head[2] = kNetConfigSearch;
  PrepareRequest(&search, kSearchKind);
  SendPacket(static_cast<DWORD>(send_buffer_.size()));
  return kNetConfigDone;
}

DWORD WINAPI NetConfigClient::ReceiveThreadMain(LPVOID self) {
  static_cast<NetConfigClient*>(self)->ReceiveThread();
  return 0;
}

void NetConfigClient::ReceiveThread() {
  const SOCKET udp = socket_.Get();
  const WSAEVENT event = receive_event_.Get();
  WSAEventSelect(udp, event, FD_READ);
  SetEvent(thread_start_event_.Get());
  BYTE record[sizeof(DiscoveryRecord)];
  // The thread ends as soon as it sets idle itself, so that an operation started after that
  // never finds it still running.
  while (!InterlockedCompareExchange(&stop_thread_, 0, 0) && !IsIdle()) {
    // The time-out starts anew with each wake-up, so the search ends after a quiet period: with
    // 1000 ms and a last datagram at 900, at about 1900.
    DWORD result = WSAWaitForMultipleEvents(1, &event, FALSE, reply_timeout_, FALSE);
    if (result == WSA_WAIT_TIMEOUT || result == WSA_WAIT_FAILED) {
      SetIdle();
      return;
    }
    if (result != WSA_WAIT_EVENT_0) continue;
    WSAResetEvent(event);
    sockaddr_in from{};
    int fromLength = sizeof from;
    int n = recvfrom(udp, reinterpret_cast<char*>(record), sizeof record, 0,
                     reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n == SOCKET_ERROR) {
      int error = WSAGetLastError();
      // A datagram too long is skipped here, because other devices may still answer.
      if (error == WSAEWOULDBLOCK || error == WSAEMSGSIZE) continue;
      SetIdle();
      return;
    }
    if (n != static_cast<int>(sizeof record) || !Accepts(from, record, sizeof record)) continue;
    reply_buffer_.assign(record, record + sizeof record);
    reply_length_ = sizeof record;
    DiscoveryRecord queued;
    std::memcpy(&queued, record, sizeof queued);
    ScopedLock lock(lock_);
    // Repeated answers are not filtered out.
    queue_.push_back(queued);
  }
}

// False means that the queue is empty now, not that the search is over; IsIdle tells that. With
// null the front record is dropped.
bool NetConfigClient::PopDiscoveryRecord(DiscoveryRecord* record) {
  ScopedLock lock(lock_);
  if (queue_.empty()) return false;
  if (record) *record = queue_.front();
  queue_.pop_front();
  return true;
}

// On success the client is still busy and the socket open: the caller copies the reply, then sets
// idle and closes. On failure both are already done.
int NetConfigClient::Request(const DiscoveryRecord& record, BYTE command, int kind,
                             DWORD replySize) {
  if (!Begin()) return kNetConfigBusy;
  const std::array<char, 6> account = ReadAccountWord();
  NetConfigRequest packet{};
  packet.marker = kNetConfigMarker;
  packet.length = kRequestLength - 3;
  packet.command = command;
  std::memcpy(packet.mac, record.mac, sizeof packet.mac);
  std::memcpy(packet.account, account.data(), sizeof packet.account);
  std::memcpy(packet.password, account.data(), sizeof packet.password);
  NetConfigRequestRecord request{};
  std::memcpy(request.head, &packet, sizeof request.head);
  // Search answers still queued are discarded here, so they must be popped before a request.
  CloseSocketOnly();
  if (!OpenSocket()) {
    SetIdle();
    return kNetConfigFailed;
  }
  PrepareRequest(&request, kind);
  if (!SendPacket(kRequestLength)) {
    SetIdle();
    CloseSocketOnly();
    return kNetConfigFailed;
  }
  if (!ReceivePacket(replySize)) {
    SetIdle();
    CloseSocketOnly();
    return kNetConfigNoReply;
  }
  return kNetConfigDone;
}

int NetConfigClient::ReadConfig(const DiscoveryRecord& record) {
  int result = Request(record, kNetConfigReadConfig, kReadConfigKind, kConfigReplySize);
  if (result != kNetConfigDone) return result;
  KeepConfig(&config_, reply_buffer_.data(), reply_length_);
  SetIdle();
  CloseSocketOnly();
  return kNetConfigDone;
}

int NetConfigClient::QueryDeviceInfo(const DiscoveryRecord& record, BYTE* buffer, DWORD size,
                                     DWORD* length) {
  int result = Request(record, kNetConfigDeviceInfo, kDeviceInfoKind, kDeviceInfoReplySize);
  if (result != kNetConfigDone) return result;
  // The length reported may exceed what was copied: a 64-byte reply has 60 payload bytes, and with
  // a size of 20 only 20 are stored while *length is 60.
  const DWORD payload = reply_length_ - 4;
  if (buffer) std::memcpy(buffer, reply_buffer_.data() + 3, std::min(size, payload));
  if (length) *length = payload;
  SetIdle();
  CloseSocketOnly();
  return kNetConfigDone;
}

void NetConfigClient::SetMatchedRecord(const DiscoveryRecord& record) {
  matched_record_ = record;
  has_matched_record_ = true;
}

}  // namespace printercomm
