#include "status_sender.h"

#include <vector>

namespace statussend {
namespace {

// Larger than any reply the monitor gives, so that a longer one is seen whole.
constexpr DWORD kReplyBytes = 256;

struct Pipe {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Pipe() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

}  // namespace

SendResult SendStatusReport(const std::u16string& message, ReadReply readReply,
                            const WCHAR* pipeName, DWORD busyWaitMs) {
  SendResult result;
  Pipe pipe;
  for (bool waited = false;;) {
    pipe.handle = CreateFileW(pipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (pipe.handle != INVALID_HANDLE_VALUE) break;
    result.error = GetLastError();
    if (result.error != ERROR_PIPE_BUSY || waited) return result;
    if (!WaitNamedPipeW(pipeName, busyWaitMs)) {
      result.error = GetLastError();
      return result;
    }
    waited = true;
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(pipe.handle, &mode, nullptr, nullptr)) {
    result.error = GetLastError();
    return result;
  }
  const DWORD bytes = static_cast<DWORD>((message.size() + 1) * sizeof(WCHAR));
  DWORD done = 0;
  if (!WriteFile(pipe.handle, message.c_str(), bytes, &done, nullptr) || done != bytes) {
    result.error = GetLastError();
    return result;
  }
  result.sent = true;
  result.error = ERROR_SUCCESS;
  if (readReply == ReadReply::No) return result;
  std::vector<WCHAR> reply(kReplyBytes / sizeof(WCHAR));
  if (!ReadFile(pipe.handle, reply.data(), kReplyBytes, &done, nullptr)) {
    result.error = GetLastError();
    return result;
  }
  result.replied = true;
  result.reply.assign(reply.data(), done / sizeof(WCHAR));
  return result;
}

}  // namespace statussend
