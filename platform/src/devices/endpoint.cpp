/*
 * Carries requests to a device over a Unix packet socket, with one worker thread doing the sending
 * and matching. Submit queues a request under mutex_ and wakes the worker through an eventfd; each
 * round of the worker receives, sends what is queued, then delivers results. A synchronous caller
 * waits on a condition variable, an asynchronous one gets its result through its OVERLAPPED
 * record. Cancelled requests leave counts behind so that their late answers are discarded.
 */
#include "devices/endpoint.h"

#include "files/file_object.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace winplat::devices {
namespace {

// Larger than any packet a device sends.
constexpr size_t kReceiveLimit = 256 * 1024;

int ConnectSocket(const std::string& path) {
  sockaddr_un a{};
  // The path must leave room in sun_path for its ending NUL.
  if (path.empty() || path.size() >= sizeof a.sun_path) return -1;
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// One request from Submit to Finish. The queue and a synchronous Submit share it, since Submit
// still reads the result after Deliver has erased it from the queue. Once queued, its changing
// fields are guarded by mutex_.
struct Endpoint::Pending {
  Request request;
  OVERLAPPED* overlapped = nullptr;  // an asynchronous request's record
  DWORD thread = 0;
  size_t sent = 0;  // packets of request.send gone out
  size_t acked = 0;  // of those, acknowledged by the device (Awaits::Acks)
  bool finished = false;
  DWORD error = ERROR_SUCCESS;
  DWORD done = 0;

  bool AllSent() const { return sent == request.send.size(); }
};

std::unique_ptr<Endpoint> Endpoint::Connect(const std::string& path, Framing framing) {
  int fd = ConnectSocket(path);
  if (fd < 0) return nullptr;
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<Endpoint>(new Endpoint(fd, wake, framing));
}

Endpoint::Endpoint(int fd, int wake, Framing framing) : fd_(fd), wake_(wake), framing_(framing) {
  thread_ = std::thread([this] { Run(); });
}

// The flag is set before the wake so that the worker sees it, and the worker is joined before the
// descriptors it polls are closed. Requests still queued then end with ERROR_OPERATION_ABORTED.
Endpoint::~Endpoint() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  thread_.join();
  std::lock_guard lock(mutex_);
  for (auto& pending : pending_) Finish(*pending, ERROR_OPERATION_ABORTED, 0);
  pending_.clear();
  ::close(fd_);
  ::close(wake_);
}

// Several wakes before the worker reads merge into one, which is enough because each round goes
// through the whole queue.
void Endpoint::Wake() {
  uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

DWORD Endpoint::Submit(Request request, OVERLAPPED* overlapped, bool asynchronous, DWORD* done) {
  *done = 0;
  auto pending = std::make_shared<Pending>();
  pending->request = std::move(request);
  pending->thread = GetCurrentThreadId();
  if (asynchronous) {
    pending->overlapped = overlapped;
    // Done before the request is queued, so the worker cannot complete the record before it is
    // started.
    StartOverlapped(overlapped);
  }
  std::unique_lock lock(mutex_);
  pending_.push_back(pending);
  Wake();
  if (asynchronous) return ERROR_IO_PENDING;
  // Waiting releases mutex_, which the worker needs to finish the request.
  finished_.wait(lock, [&] { return pending->finished; });
  *done = pending->done;
  // A synchronous handle completes the record too, before the call returns.
  if (overlapped) CompleteOverlapped(overlapped, pending->error, pending->done);
  return pending->error;
}

DWORD Endpoint::Cancel(DWORD threadId) {
  std::lock_guard lock(mutex_);
  for (auto it = pending_.begin(); it != pending_.end();) {
    Pending& p = **it;
    // A synchronous request has no record in Pending, so it is left alone whichever thread made
    // it.
    if (!p.overlapped || p.thread != threadId) {
      ++it;
      continue;
    }
    // A reply to a request that went out is still on its way: it must not answer the next.
    if (p.request.awaits == Awaits::ControlReply && p.AllSent()) ++abandoned_replies_;
    // With 3 packets sent and 1 acknowledged, 2 acknowledgements are still due; Receive drops that
    // many so they are not credited to a later request.
    if (p.request.awaits == Awaits::Acks) abandoned_acks_ += p.sent - p.acked;
    Finish(p, ERROR_OPERATION_ABORTED, 0);
    it = pending_.erase(it);
  }
  return ERROR_SUCCESS;
}

void Endpoint::DropReceived() {
  std::vector<uint8_t> buffer(kReceiveLimit);
  std::lock_guard lock(mutex_);
  // Takes in what already waits in the socket, which would otherwise turn up as data after the
  // drop. Acknowledgements and replies met on the way are still counted or kept.
  if (!hung_up_) Receive(buffer);
  data_.clear();
  data_offset_ = 0;
}

// Needs mutex_ held. Leaves the request in the queue, because the callers are iterating over it
// and erase or clear it themselves.
void Endpoint::Finish(Pending& pending, DWORD error, DWORD done) {
  pending.error = error;
  pending.done = done;
  pending.finished = true;
  if (pending.overlapped)
    CompleteOverlapped(pending.overlapped, error, done);
  else
    finished_.notify_all();
}

void Endpoint::Run() {
  std::vector<uint8_t> buffer(kReceiveLimit);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    bool wantOut = false;
    // POLLOUT is asked for only while packets are unsent; a socket with room is always writable,
    // and poll would return at once each time.
    for (const auto& p : pending_) wantOut = wantOut || !p->AllSent();
    pollfd fds[2] = {{wake_, POLLIN, 0},
                     {fd_, static_cast<short>(POLLIN | (wantOut ? POLLOUT : 0)), 0}};
    // A hung-up socket is always ready; only a new request matters then.
    const nfds_t count = hung_up_ ? 1 : 2;
    // Released while polling so that Submit and Cancel can get in; the queue may have changed once
    // it is locked again.
    lock.unlock();
    int ready = ::poll(fds, count, -1);
    if (ready > 0 && fds[0].revents) {
      // Reading resets the eventfd's counter, without which poll would keep returning.
      uint64_t value;
      (void)!::read(wake_, &value, sizeof value);
    }
    lock.lock();
    if (stopping_) break;
    if (!hung_up_) {
      Receive(buffer);
      SendQueued();
    }
    Deliver();
  }
}

void Endpoint::Receive(std::vector<uint8_t>& buffer) {
  for (;;) {
    ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // A closed peer gives 0 and is treated like an error. Packets queued before it remain
    // deliverable.
    if (n <= 0) {
      hung_up_ = true;
      return;
    }
    // In this framing the whole packet is data. Otherwise the first byte tells the kind and is cut
    // off, and an unknown kind is dropped.
    if (framing_ == Framing::Reports) {
      data_.emplace_back(buffer.begin(), buffer.begin() + n);
      continue;
    }
    Packet payload(buffer.begin() + 1, buffer.begin() + n);
    if (buffer[0] == kBulkAck) {
      if (abandoned_acks_)
        --abandoned_acks_;
      else
        ++acks_;
    } else if (buffer[0] == kBulkIn) {
      data_.push_back(std::move(payload));
    } else if (buffer[0] == kControlReply) {
      if (abandoned_replies_)
        --abandoned_replies_;
      else
        replies_.push_back(std::move(payload));
    }
  }
}

void Endpoint::SendQueued() {
  for (auto& p : pending_) {
    while (!p->AllSent()) {
      const Packet& packet = p->request.send[p->sent];
      ssize_t n = ::send(fd_, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      // The socket is full. Returning, rather than trying the next request, keeps packets in queue
      // order; sent marks where to go on.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n < 0) {
        hung_up_ = true;
        return;
      }
      ++p->sent;
    }
  }
}

// Goes through the queue oldest first, so requests awaiting the same kind are served in order,
// while one awaiting another kind may finish earlier.
void Endpoint::Deliver() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    Pending& p = **it;
    const Request& r = p.request;
    bool finished = true;
    if (r.awaits == Awaits::Acks) {
      // Acknowledgements come in the order the packets went out.
      const size_t credit = std::min(acks_, p.sent - p.acked);
      // With 3 acknowledgements in hand and 2 packets outstanding, 2 are used here and 1 stays for
      // the next request.
      p.acked += credit;
      acks_ -= credit;
    }
    if (r.awaits == Awaits::Acks && p.acked < r.send.size()) {
      finished = hung_up_;
      if (finished) Finish(p, ERROR_DEVICE_NOT_CONNECTED, 0);
    } else if (!p.AllSent()) {
      finished = hung_up_;
      if (finished) Finish(p, ERROR_DEVICE_NOT_CONNECTED, 0);
    } else if (r.awaits == Awaits::Nothing || r.awaits == Awaits::Acks) {
      Finish(p, ERROR_SUCCESS, r.count_when_sent);
    } else if (r.awaits == Awaits::Data && !data_.empty()) {
      const Packet& transfer = data_.front();
      DWORD done;
      if (framing_ == Framing::Reports) {
        // A short report is padded with zeros: 5 bytes with a report_length of 8 are copied over 8
        // cleared bytes, and 8 is returned. The buffer must hold report_length bytes.
        std::memset(r.buffer, 0, r.report_length);
        // An empty packet carries no bytes (and may have no storage).
        if (!transfer.empty())
          std::memcpy(r.buffer, transfer.data(), std::min<size_t>(r.size, transfer.size()));
        done = r.report_length;
        data_.pop_front();
      } else {
        // One packet may serve several reads: 10 bytes read 4 at a time give 4, 4 and 2, and only
        // then is it dropped.
        done = static_cast<DWORD>(std::min<size_t>(r.size, transfer.size() - data_offset_));
        if (done) std::memcpy(r.buffer, transfer.data() + data_offset_, done);
        data_offset_ += done;
        if (data_offset_ == transfer.size()) {
          data_.pop_front();
          data_offset_ = 0;
        }
      }
      Finish(p, ERROR_SUCCESS, done);
    } else if (r.awaits == Awaits::ControlReply && !replies_.empty()) {
      const Packet& reply = replies_.front();
      // A reply longer than the buffer is cut and its rest discarded, unlike bulk data.
      DWORD done = static_cast<DWORD>(std::min<size_t>(r.size, reply.size()));
      if (done) std::memcpy(r.buffer, reply.data(), done);
      replies_.pop_front();
      Finish(p, ERROR_SUCCESS, done);
    } else {
      // Nothing queued fits this request, so it waits, or fails if the device is gone.
      finished = hung_up_;
      if (finished) Finish(p, ERROR_DEVICE_NOT_CONNECTED, 0);
    }
    it = finished ? pending_.erase(it) : std::next(it);
  }
}

}  // namespace winplat::devices
