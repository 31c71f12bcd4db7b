// The server end of a message pipe created with FILE_FLAG_OVERLAPPED, one request at a time:
// a client's connection and its message are waited for, a message no longer than a bound.
#pragma once

#include <windows.h>

#include "unique_handle.h"

namespace overlapped_pipe {

// The record of a server's requests on its pipe, with a manual-reset event of its own.
class Request {
 public:
  Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // False when the event could not be made: no request can be waited for.
  explicit operator bool() const { return static_cast<bool>(event_); }
  OVERLAPPED* Get() { return &overlapped_; }

 private:
  UniqueEvent event_;
  OVERLAPPED overlapped_{};
};

// Waits without limit for a client; one that connected before the wait began counts as
// connected.
bool WaitForClient(HANDLE pipe, Request& request);

// One read of the client's message, given up `limitMs` after `since` (GetTickCount): false when
// it failed or the message did not come in time. A message that came in time is read however
// late the read ends.
bool ReadMessage(HANDLE pipe, Request& request, void* buffer, DWORD size, DWORD* read, DWORD since,
                 DWORD limitMs);

// True when all `size` bytes were written.
bool WriteMessage(HANDLE pipe, Request& request, const void* data, DWORD size);

// Lets the client read what was written, then ends its connection.
void EndConnection(HANDLE pipe);

}  // namespace overlapped_pipe
