/*
 * Connecting, reading and writing each start an overlapped call on the caller's Request and block
 * for its result, so a Request serves one at a time.
 */
#include "overlapped_pipe.h"

namespace overlapped_pipe {

Request::Request() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  overlapped_.hEvent = event_.Get();
}

bool WaitForClient(HANDLE pipe, Request& request) {
  if (ConnectNamedPipe(pipe, request.Get())) return true;
  switch (GetLastError()) {
    case ERROR_PIPE_CONNECTED:
      return true;
    case ERROR_IO_PENDING: {
      DWORD unused = 0;
      return GetOverlappedResult(pipe, request.Get(), &unused, TRUE) != FALSE;
    }
    default:
      return false;
  }
}

bool ReadMessage(HANDLE pipe, Request& request, void* buffer, DWORD size, DWORD* read, DWORD since,
                 DWORD limitMs) {
  *read = 0;
  if (!ReadFile(pipe, buffer, size, nullptr, request.Get())) {
    if (GetLastError() != ERROR_IO_PENDING) return false;
    // Unsigned subtraction survives the tick count's wrap; with limitMs 5000 and 1200 ms gone,
    // left is 3800.
    const DWORD waited = GetTickCount() - since;
    const DWORD left = waited < limitMs ? limitMs - waited : 0;
    // A cancelled read that completed all the same keeps its message.
    if (WaitForSingleObject(request.Get()->hEvent, left) != WAIT_OBJECT_0) CancelIo(pipe);
  }
  // Waits even after CancelIo, because buffer and the OVERLAPPED stay in use until the read has
  // ended.
  return GetOverlappedResult(pipe, request.Get(), read, TRUE) != FALSE;
}

bool WriteMessage(HANDLE pipe, Request& request, const void* data, DWORD size) {
  if (!WriteFile(pipe, data, size, nullptr, request.Get()) && GetLastError() != ERROR_IO_PENDING)
    return false;
  DWORD written = 0;
  return GetOverlappedResult(pipe, request.Get(), &written, TRUE) && written == size;
}

void EndConnection(HANDLE pipe) {
  // Disconnecting discards unread data, so the flush first blocks until the client has read it.
  FlushFileBuffers(pipe);
  DisconnectNamedPipe(pipe);
}

}  // namespace overlapped_pipe
