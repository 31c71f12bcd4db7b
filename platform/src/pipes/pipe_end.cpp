/*
 * Holds what both ends of a pipe share: the checks on rights, buffer and connection that come
 * before a transfer. Read and Write ask the virtual Channel for the current connection and pass it
 * to ReadFrom or WriteTo, which a subclass may override to handle overlapped calls.
 */
#include "pipes/pipe_end.h"

#include <winplat/errors.h>
#include <winplat/pipes.h>

namespace winplat::pipes {

DWORD PipeEnd::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  if (!rules_.canRead) return ERROR_ACCESS_DENIED;
  if (!buffer && size) return ERROR_NOACCESS;
  DWORD error = ERROR_SUCCESS;
  // This reference keeps the channel alive through a blocking read, even if the end drops its own
  // meanwhile.
  std::shared_ptr<PipeChannel> channel = Channel(&error);
  return channel ? ReadFrom(channel, buffer, size, done, overlapped) : error;
}

DWORD PipeEnd::ReadFrom(const std::shared_ptr<PipeChannel>& channel, void* buffer, DWORD size,
                        DWORD* done, OVERLAPPED*) {
  return channel->Read(buffer, size, done, mode_);
}

DWORD PipeEnd::WriteTo(const std::shared_ptr<PipeChannel>& channel, const void* data, DWORD size,
                       DWORD* done, OVERLAPPED*) {
  return channel->Write(data, size, done);
}

DWORD PipeEnd::Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  if (!rules_.canWrite) return ERROR_ACCESS_DENIED;
  if (!data && size) return ERROR_NOACCESS;
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<PipeChannel> channel = Channel(&error);
  return channel ? WriteTo(channel, data, size, done, overlapped) : error;
}

DWORD PipeEnd::Flush() {
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<PipeChannel> channel = Channel(&error);
  return channel ? channel->Flush() : error;
}

// A mode of 0 selects byte reads, which a message pipe allows too; message reads need a message
// pipe. A read takes the mode when it starts, so a change applies from the next one.
DWORD PipeEnd::SetMode(DWORD mode) {
  if (mode & PIPE_NOWAIT) return ERROR_NOT_SUPPORTED;
  if (mode & ~(PIPE_READMODE_MESSAGE | PIPE_NOWAIT)) return ERROR_INVALID_PARAMETER;
  bool message = mode & PIPE_READMODE_MESSAGE;
  if (message && !rules_.messageType) return ERROR_INVALID_PARAMETER;
  mode_ = message ? PipeChannel::ReadMode::Message : PipeChannel::ReadMode::Byte;
  return ERROR_SUCCESS;
}

}  // namespace winplat::pipes
