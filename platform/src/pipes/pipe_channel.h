// One connection of a pipe, seen from either end: a connected SOCK_SEQPACKET socket that
// carries one packet per message. Internal to winplat.
#pragma once

#include "pipes/pipe_socket.h"

#include <winplat/types.h>

#include <mutex>
#include <vector>

namespace winplat::pipes {

// The calls return ERROR_SUCCESS or the Win32 error of the pipe call. The descriptor closes
// with the last reference, so a call running on another thread never meets a reused number.
class PipeChannel {
 public:
  explicit PipeChannel(Fd socket) : socket_(std::move(socket)) {}

  enum class ReadMode { Byte, Message };
  // Reads from the current message; in message mode ERROR_MORE_DATA tells that part of the
  // message is left for the next read. Blocks until a message comes or the other end goes.
  DWORD Read(void* buffer, DWORD size, DWORD* done, ReadMode mode);
  // Read without the wait: ERROR_IO_PENDING at once while no message has come.
  DWORD TryRead(void* buffer, DWORD size, DWORD* done, ReadMode mode);
  // Waits until Read would not block (a message, or the other end gone): true; false once the
  // eventfd `wake` is readable first.
  bool WaitReadable(int wake);
  // Sends one message.
  DWORD Write(const void* data, DWORD size, DWORD* done);
  // Waits until the other end has read everything sent, or has gone.
  DWORD Flush();
  // Ends the connection for both ends; blocked calls on this end return.
  void Shutdown();

 private:
  DWORD ReadMessage(void* buffer, DWORD size, DWORD* done, ReadMode mode, bool wait);

  Fd socket_;
  std::mutex readMutex_;
  // The message being read and how much of it has been handed out; guarded by readMutex_.
  std::vector<char> message_;
  size_t offset_ = 0;
  bool inMessage_ = false;
};

}  // namespace winplat::pipes
