// The connection of an open device to its endpoint, the socket (SOCK_SEQPACKET) that serves
// the device, and the requests that wait on it. Internal to winplat.
//
// One I/O thread per connection sends what requests write and hands what arrives to the
// requests that wait for it, in the order they were made. A request made on an OVERLAPPED of
// a handle opened with FILE_FLAG_OVERLAPPED pends (ERROR_IO_PENDING) and completes into its
// record; any other request blocks its caller until it completes. Once the endpoint hangs up,
// what it sent before is still read, and every request after that fails with
// ERROR_DEVICE_NOT_CONNECTED.
#pragma once

#include "files/file_object.h"

#include <winplat/files.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace winplat::devices {

using Packet = std::vector<uint8_t>;

// How a device's packets are laid out. A HID device sends and receives whole reports. The
// USB printer class carries its pipes on one connection: the first byte of every packet
// names one (kBulkOut and kControlRequest to the device, kBulkIn and kControlReply back). The
// device acknowledges each bulk-out packet it has read with an empty kBulkAck packet; a write
// completes once all its packets are acknowledged.
enum class Framing { Reports, Pipes };

inline constexpr uint8_t kBulkOut = 'W';
inline constexpr uint8_t kBulkIn = 'R';
// A vendor request: the tag, the length asked for (u16, little-endian), the request's bytes.
inline constexpr uint8_t kControlRequest = 'V';
inline constexpr uint8_t kControlReply = 'C';
inline constexpr uint8_t kBulkAck = 'A';

class Endpoint {
 public:
  // Connects to the endpoint socket at path; null when nothing serves it.
  static std::unique_ptr<Endpoint> Connect(const std::string& path, Framing framing);
  // Ends every pending request with ERROR_OPERATION_ABORTED.
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // Acks: every packet sent acknowledged by the device (Framing::Pipes).
  enum class Awaits { Nothing, Data, ControlReply, Acks };
  struct Request {
    std::vector<Packet> send;  // sent first, in order
    Awaits awaits = Awaits::Nothing;
    uint8_t* buffer = nullptr;  // where what arrives goes
    DWORD size = 0;
    // Reports: the buffer is zero-filled to this length, which is also the count; a report
    // longer than the buffer is cut. Pipes: the count is what was copied, and what a read
    // leaves of a transfer stays for the next read.
    DWORD report_length = 0;
    DWORD count_when_sent = 0;  // a write's count
  };

  // Runs a request; see the header comment. *done gets the count of one that completed.
  DWORD Submit(Request request, OVERLAPPED* overlapped, bool asynchronous, DWORD* done);
  DWORD Cancel(DWORD threadId);
  // Drops every transfer the device sent that no read has taken yet.
  void DropReceived();

 private:
  struct Pending;
  Endpoint(int fd, int wake, Framing framing);
  void Run();
  void Wake();
  // With mutex_ held.
  void Receive(std::vector<uint8_t>& buffer);
  void SendQueued();
  void Deliver();
  void Finish(Pending& pending, DWORD error, DWORD done);

  const int fd_;
  const int wake_;  // an eventfd that ends the I/O thread's poll
  const Framing framing_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<std::shared_ptr<Pending>> pending_;
  std::deque<Packet> data_;     // transfers not yet read (Pipes: the front one maybe in part)
  size_t data_offset_ = 0;      // how much of data_.front() a read has taken
  std::deque<Packet> replies_;  // control replies not yet taken
  int abandoned_replies_ = 0;   // replies still due to cancelled control requests
  size_t acks_ = 0;             // acknowledgements not yet credited to a write
  size_t abandoned_acks_ = 0;   // acknowledgements still due to cancelled writes
  bool hung_up_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// A device file whose requests go to its endpoint; a file opened without read or write access
// (a query of the device's description) has none.
class EndpointFile : public FileObject {
 public:
  DWORD Cancel(DWORD threadId) override {
    return endpoint_ ? endpoint_->Cancel(threadId) : ERROR_SUCCESS;
  }
  // HidD_FlushQueue: false without an endpoint.
  bool DropReceived() {
    if (!endpoint_) return false;
    endpoint_->DropReceived();
    return true;
  }

 protected:
  EndpointFile(const OpenRequest& request, std::unique_ptr<Endpoint> endpoint)
      : request_(request), endpoint_(std::move(endpoint)) {}
  // Whether the file was opened with this right and has an endpoint to use it on.
  bool Allowed(DWORD right) const { return (request_.access & (right | GENERIC_ALL)) && endpoint_; }
  bool HasEndpoint() const { return endpoint_ != nullptr; }
  // Pends on a handle opened with FILE_FLAG_OVERLAPPED when given an OVERLAPPED.
  DWORD Run(Endpoint::Request request, DWORD* done, OVERLAPPED* overlapped) {
    const bool asynchronous = overlapped && (request_.flags & FILE_FLAG_OVERLAPPED);
    return endpoint_->Submit(std::move(request), overlapped, asynchronous, done);
  }

 private:
  OpenRequest request_;
  std::unique_ptr<Endpoint> endpoint_;
};

}  // namespace winplat::devices
