// The server calls and the handle state of either end.
#include "core/handles.h"
#include "core/last_error.h"
#include "pipes/pipe_server.h"
#include "pipes/pipe_socket.h"

#include <winplat/errors.h>
#include <winplat/pipes.h>

using namespace winplat;
using namespace winplat::pipes;

namespace {

constexpr DWORD kAccessBits = PIPE_ACCESS_DUPLEX;
// Any bit outside this set fails with ERROR_INVALID_PARAMETER. PIPE_NOWAIT is listed although it
// is refused earlier, with an error of its own.
constexpr DWORD kKnownPipeMode =
    PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT | PIPE_REJECT_REMOTE_CLIENTS;

// Looks the handle up as a T. The last error tells a live handle of another kind
// (ERROR_INVALID_FUNCTION) from one that names no object (ERROR_INVALID_HANDLE). The shared
// pointer keeps the pipe alive during the call, even if another thread closes the handle.
template <class T>
std::shared_ptr<T> PipeOf(HANDLE handle) {
  std::shared_ptr<KernelObject> object = LookupHandle(handle);
  std::shared_ptr<T> pipe = std::dynamic_pointer_cast<T>(object);
  if (!pipe) SetLastError(object ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
  return pipe;
}

}  // namespace

HANDLE CreateNamedPipeW(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD,
                        DWORD, DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES securityAttributes) {
  // A null name becomes an empty view, which PipeNameOf refuses by its length.
  std::optional<std::u16string> pipe = PipeNameOf(name ? std::u16string_view(name) : u"");
  if (!pipe) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  if (pipeMode & PIPE_NOWAIT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  const bool messageType = pipeMode & PIPE_TYPE_MESSAGE;
  const bool messageRead = pipeMode & PIPE_READMODE_MESSAGE;
  // Reading by message needs a pipe that is written by message; a message pipe read as bytes is
  // allowed.
  if ((openMode & kAccessBits) == 0 || (pipeMode & ~kKnownPipeMode) ||
      (messageRead && !messageType) || maxInstances == 0 ||
      maxInstances > PIPE_UNLIMITED_INSTANCES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Read before the instance is made, so that a bad descriptor fails the call without leaving an
  // instance behind. Without one the record stays empty and creation goes on.
  std::optional<security::DescriptorRecord> descriptor;
  if (securityAttributes != nullptr && securityAttributes->lpSecurityDescriptor != nullptr) {
    descriptor = security::ReadDescriptor(securityAttributes->lpSecurityDescriptor);
    if (!descriptor) {
      SetLastError(ERROR_INVALID_SECURITY_DESCR);
      return INVALID_HANDLE_VALUE;
    }
  }
  InstanceRequest request;
  request.rules.messageType = messageType;
  // The directions are the server's: inbound data is what it reads, outbound what it writes.
  // PIPE_ACCESS_DUPLEX holds both bits and so sets both rules.
  request.rules.canRead = openMode & PIPE_ACCESS_INBOUND;
  request.rules.canWrite = openMode & PIPE_ACCESS_OUTBOUND;
  request.mode = messageRead ? PipeChannel::ReadMode::Message : PipeChannel::ReadMode::Byte;
  request.maxInstances = maxInstances;
  request.defaultTimeout = defaultTimeOut;
  request.firstInstance = openMode & FILE_FLAG_FIRST_PIPE_INSTANCE;
  request.overlapped = openMode & FILE_FLAG_OVERLAPPED;
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<ServerInstance> instance = CreateInstance(*pipe, request, &error);
  if (!instance) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  instance->descriptor = std::move(descriptor);
  SetLastError(ERROR_SUCCESS);
  return InsertHandle(std::move(instance));
}

namespace winplat::pipes {

// An empty result means either that the handle is no server instance or that the instance was
// created without a descriptor; the last error is not set to tell them apart.
std::optional<security::DescriptorRecord> DescriptorOf(HANDLE pipe) {
  auto instance = std::dynamic_pointer_cast<ServerInstance>(LookupHandle(pipe));
  return instance ? instance->descriptor : std::nullopt;
}

}  // namespace winplat::pipes

// Only a server instance will do here: a handle to any other object, a client end included, fails
// in PipeOf.
BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped) {
  std::shared_ptr<ServerInstance> instance = PipeOf<ServerInstance>(pipe);
  return instance ? ResultOf(instance->Connect(overlapped)) : FALSE;
}

BOOL DisconnectNamedPipe(HANDLE pipe) {
  std::shared_ptr<ServerInstance> instance = PipeOf<ServerInstance>(pipe);
  return instance ? ResultOf(instance->Disconnect()) : FALSE;
}

// Works on PipeEnd rather than ServerInstance. A null mode changes nothing and succeeds once the
// handle is known to be a pipe; the last two arguments are ignored.
BOOL SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD, LPDWORD) {
  std::shared_ptr<PipeEnd> end = PipeOf<PipeEnd>(pipe);
  if (!end) return FALSE;
  return mode ? ResultOf(end->SetMode(*mode)) : TRUE;
}
