#include "status_sender.h"

#include <vector>

#include "unique_handle.h"

namespace statussend {
namespace {

// Larger than any reply the monitor gives, so that a longer one is seen whole.
constexpr DWORD kReplyBytes = 256;

}  // namespace

SendResult SendStatusReport(const std::u16string& message, ReadReply readReply,
                            const WCHAR* pipeName, DWORD busyWaitMs) {
  SendResult result;
  UniqueFileHandle pipe;
  for (bool waited = false;;) {
    pipe.Reset(
        CreateFileW(pipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (pipe) break;
    result.error = GetLastError();
    if (result.error != ERROR_PIPE_BUSY || waited) return result;
    if (!WaitNamedPipeW(pipeName, busyWaitMs)) {
      result.error = GetLastError();
      return result;
    }
    waited = true;
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr)) {
    result.error = GetLastError();
    return result;
  }
  const DWORD bytes = static_cast<DWORD>((message.size() + 1) * sizeof(WCHAR));
  DWORD done = 0;
  if (!WriteFile(pipe.Get(), message.c_str(), bytes, &done, nullptr) || done != bytes) {
    result.error = GetLastError();
    return result;
  }
  result.sent = true;
  result.error = ERROR_SUCCESS;
  if (readReply == ReadReply::No) return result;
  std::vector<WCHAR> reply(kReplyBytes / sizeof(WCHAR));
  if (!ReadFile(pipe.Get(), reply.data(), kReplyBytes, &done, nullptr)) {
    result.error = GetLastError();
    return result;
  }
  result.replied = true;
  result.reply.assign(reply.data(), done / sizeof(WCHAR));
  return result;
}

}  // namespace statussend
