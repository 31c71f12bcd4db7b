#include "status_pipe.h"

#include "status_monitor_services.h"
#include "unique_handle.h"

namespace {

// While no monitor runs: five retries, 100 ms apart.
constexpr int kMissingRetries = 5;
constexpr DWORD kMissingRetryMs = 100;
constexpr DWORD kBusyWaitMs = 20000;
// The reply is read into a zeroed buffer twice its size, so the compare below always finds a
// terminator after the characters read.
constexpr DWORD kReplyReadBytes = 256;

UniqueFileHandle OpenStatusPipe() {
  for (int tries = 0;;) {
    HANDLE pipe = CreateFileW(kStatusPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) return UniqueFileHandle(pipe);
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND && tries < kMissingRetries) {
      Sleep(kMissingRetryMs);
      ++tries;
    } else if (error != ERROR_PIPE_BUSY || tries >= kMissingRetries ||
               !WaitNamedPipeW(kStatusPipeName, kBusyWaitMs)) {
      return UniqueFileHandle();
    }
  }
}

}  // namespace

int SendPipeMessage(const WCHAR* message, WantReply wantReply) {
  if (!message) return 0;
  UniqueFileHandle pipe = OpenStatusPipe();
  if (!pipe) return 0;
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr)) return 0;
  DWORD bytes = static_cast<DWORD>((lstrlenW(message) + 1) * sizeof(WCHAR));
  DWORD done = 0;
  if (!WriteFile(pipe.Get(), message, bytes, &done, nullptr)) return 0;
  if (wantReply == WantReply::No) return 0;
  WCHAR reply[kReplyReadBytes / sizeof(WCHAR) * 2] = {};
  if (!ReadFile(pipe.Get(), reply, kReplyReadBytes, &done, nullptr)) return 0;
  // "IDOK" and its terminator: a longer text that begins so is no yes.
  return wcsncmp(reply, kStatusReplyOk, lstrlenW(kStatusReplyOk) + 1) == 0 ? 1 : 0;
}

int SendPipeMessageWithReply(const WCHAR* message) {
  return SendPipeMessage(message, WantReply::Yes);
}
