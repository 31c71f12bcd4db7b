/*
 * Carries pipe messages over a connected packet socket and turns errno values into Win32 errors.
 * Write sends a tag byte and the data as one packet; both read calls go through ReadMessage, which
 * takes a whole packet into message_ and hands it out piece by piece. WaitReadable looks at the
 * socket alone, so a caller tries TryRead first: a rest still held in message_ would not wake it.
 */
#include "pipes/pipe_channel.h"

#include <winplat/errors.h>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace winplat::pipes {
namespace {

// Every packet starts with this byte, so that an empty message is never taken for the end of
// the connection (a zero-length read).
constexpr char kMessageTag = 'M';

DWORD ErrorOf(int error) {
  switch (error) {
    case EPIPE:
    case ECONNRESET:
    case ENOTCONN:
      return ERROR_NO_DATA;
    case EMSGSIZE:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
    case ENOBUFS:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace

DWORD PipeChannel::Read(void* buffer, DWORD size, DWORD* done, ReadMode mode) {
  return ReadMessage(buffer, size, done, mode, true);
}

DWORD PipeChannel::TryRead(void* buffer, DWORD size, DWORD* done, ReadMode mode) {
  return ReadMessage(buffer, size, done, mode, false);
}

bool PipeChannel::WaitReadable(int wake) {
  pollfd entries[2] = {{socket_.Get(), POLLIN, 0}, {wake, POLLIN, 0}};
  for (;;) {
    if (::poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return true;  // the read tells what went wrong
    }
    // Looked at first, so that a stop wins even when a message is there too.
    if (entries[1].revents) return false;
    if (entries[0].revents) return true;
  }
}

// A 10-byte message is an 11-byte packet: a read of 4 moves offset_ from 1 to 5 and, in message
// mode, gives ERROR_MORE_DATA; a next read of 6 or more moves it to 11 and ends the message. Byte
// mode stops at the same border and never joins two messages.
DWORD PipeChannel::ReadMessage(void* buffer, DWORD size, DWORD* done, ReadMode mode, bool wait) {
  *done = 0;
  std::lock_guard lock(readMutex_);
  if (!inMessage_) {
    ssize_t length;
    do {
      // MSG_PEEK with MSG_TRUNC gives the packet's full length and leaves it queued, so message_
      // can be sized before the real read; readMutex_ keeps other reads from taking the packet in
      // between.
      length = ::recv(socket_.Get(), nullptr, 0, MSG_PEEK | MSG_TRUNC | (wait ? 0 : MSG_DONTWAIT));
    } while (length < 0 && errno == EINTR);
    if (length < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return ERROR_IO_PENDING;
    if (length <= 0) return length == 0 || errno == ECONNRESET ? ERROR_BROKEN_PIPE : ErrorOf(errno);
    message_.resize(static_cast<size_t>(length));
    if (::recv(socket_.Get(), message_.data(), message_.size(), 0) != length)
      return ERROR_BROKEN_PIPE;
    offset_ = 1;  // past the tag
    inMessage_ = true;
  }
  size_t n = std::min<size_t>(size, message_.size() - offset_);
  if (n) std::memcpy(buffer, message_.data() + offset_, n);
  offset_ += n;
  *done = static_cast<DWORD>(n);
  if (offset_ < message_.size()) return mode == ReadMode::Message ? ERROR_MORE_DATA : ERROR_SUCCESS;
  inMessage_ = false;
  return ERROR_SUCCESS;
}

DWORD PipeChannel::Write(const void* data, DWORD size, DWORD* done) {
  *done = 0;
  std::vector<char> packet(size + 1);
  packet[0] = kMessageTag;
  if (size) std::memcpy(packet.data() + 1, data, size);
  ssize_t sent;
  do {
    // With MSG_NOSIGNAL a closed peer shows as EPIPE, which ErrorOf maps, and not as a SIGPIPE.
    sent = ::send(socket_.Get(), packet.data(), packet.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return ErrorOf(errno);
  *done = size;
  return ERROR_SUCCESS;
}

DWORD PipeChannel::Flush() {
  // A packet stays charged to the sender until the receiver has read it or gone.
  for (;;) {
    int queued = 0;
    if (::ioctl(socket_.Get(), SIOCOUTQ, &queued) != 0) return ErrorOf(errno);
    if (queued == 0) return ERROR_SUCCESS;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PipeChannel::Shutdown() {
  ::shutdown(socket_.Get(), SHUT_RDWR);
}

}  // namespace winplat::pipes
