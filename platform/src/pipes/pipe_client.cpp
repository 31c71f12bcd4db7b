// The client side: CreateFileW on "\\.\pipe\NAME" and WaitNamedPipeW.
#include "files/file_object.h"
#include "kernel/clock.h"
#include "pipes/handshake.h"
#include "pipes/pipe_end.h"
#include "pipes/pipe_socket.h"

#include <winplat/errors.h>
#include <winplat/pipes.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace winplat::pipes {
namespace {

// A listener answers at once; this only bounds a server that hangs mid-way.
constexpr int kVerdictWaitMs = 5000;
// How often WaitNamedPipeW asks again while every instance is busy (real time).
constexpr int kBusyPollMs = 5;

}  // namespace

// Connects to the listener, sends the hello and turns the verdict into a Win32 error. The same
// socket carries the pipe's data after an admitted kHelloConnect, so the caller takes it over from
// the result. The verdict stays in the result on a refusal too: WaitNamedPipeW reads the default
// timeout from a busy one.
Handshake Greet(const std::u16string& name, const std::filesystem::path& socket,
                HelloKind kind) {
  Handshake result;
  result.socket = NewSocket();
  if (!result.socket) {
    result.error = ERROR_NOT_ENOUGH_MEMORY;
    return result;
  }
  if (int error = ConnectTo(result.socket.Get(), socket); error != 0) {
    // A socket file without a listener is what a server that ended leaves behind.
    result.error = error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    return result;
  }
  PipeHello hello{};
  hello.Kind = kind;
  // At most kMaxPipePath - 1 units are copied into the zeroed hello, so the name stays terminated.
  std::copy_n(name.begin(), std::min(name.size(), kMaxPipePath - 1), hello.Name);
  if (::send(result.socket.Get(), &hello, sizeof hello, MSG_NOSIGNAL) !=
      static_cast<ssize_t>(sizeof hello)) {
    result.error = ERROR_FILE_NOT_FOUND;
    return result;
  }
  // Silence counts as busy, which lets WaitNamedPipeW ask again; its loop gives up on the other
  // errors.
  if (!WaitReadable(result.socket.Get(), kVerdictWaitMs)) {
    result.error = ERROR_PIPE_BUSY;
    return result;
  }
  if (::recv(result.socket.Get(), &result.verdict, sizeof result.verdict, 0) !=
      static_cast<ssize_t>(sizeof result.verdict)) {
    result.error = ERROR_FILE_NOT_FOUND;  // the listener went away meanwhile
    return result;
  }
  switch (result.verdict.Answer) {
    case kVerdictAdmitted:
      break;
    case kVerdictBusy:
      result.error = ERROR_PIPE_BUSY;
      break;
    case kVerdictDenied:
      result.error = ERROR_ACCESS_DENIED;
      break;
    case kVerdictUnknown:
    default:
      result.error = ERROR_FILE_NOT_FOUND;
      break;
  }
  return result;
}

namespace {

// Holds one connection for its whole life, so Channel needs no lock and has no error to give. It
// starts in byte mode even on a message pipe, until SetMode changes that.
class ClientEnd : public PipeEnd {
 public:
  ClientEnd(Rules rules, std::shared_ptr<PipeChannel> channel)
      : PipeEnd(rules, PipeChannel::ReadMode::Byte), channel_(std::move(channel)) {}
  // Shut down explicitly, since a call on another thread may still hold a reference that keeps the
  // socket open.
  ~ClientEnd() override { channel_->Shutdown(); }

 protected:
  std::shared_ptr<PipeChannel> Channel(DWORD*) override { return channel_; }

 private:
  const std::shared_ptr<PipeChannel> channel_;
};

std::shared_ptr<FileObject> OpenPipe(std::u16string_view path, const OpenRequest& request) {
  std::optional<std::u16string> name = PipeNameOf(path);
  if (!name) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (request.flags & FILE_FLAG_OVERLAPPED) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // Comes after the checks above because an admitted hello takes up a server instance.
  Handshake handshake = Greet(*name, FilesOf(*name).socket, kHelloConnect);
  if (handshake.error != ERROR_SUCCESS) {
    SetLastError(handshake.error);
    return nullptr;
  }
  PipeEnd::Rules rules;
  rules.messageType = handshake.verdict.MessageType != 0;
  // The rights come from the generic bits of this request alone; an access of 0 still connects,
  // but can neither read nor write.
  rules.canRead = request.access & (GENERIC_READ | GENERIC_ALL);
  rules.canWrite = request.access & (GENERIC_WRITE | GENERIC_ALL);
  return std::make_shared<ClientEnd>(rules,
                                     std::make_shared<PipeChannel>(std::move(handshake.socket)));
}

// CreateFileW hands every pipe path to the client side.
[[maybe_unused]] const bool kRegistered = [] {
  // Runs during static initialisation; kRegistered exists only to trigger it.
  RegisterDevicePath(u"\\\\.\\pipe\\", OpenPipe);
  return true;
}();

}  // namespace
}  // namespace winplat::pipes

using namespace winplat::pipes;

// Probes the listener until an instance is free. A probe does not take the instance, so after TRUE
// another client may still get there first and the caller's open can find the pipe busy.
BOOL WaitNamedPipeW(LPCWSTR name, DWORD timeOut) {
  std::optional<std::u16string> pipe = PipeNameOf(name ? std::u16string_view(name) : u"");
  if (!pipe) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  auto deadline = winplat::clock::RealClock::time_point::max();
  bool first = true;
  for (;;) {
    Handshake probe = Greet(*pipe, FilesOf(*pipe).socket, kHelloProbe);
    if (probe.error == ERROR_SUCCESS) return TRUE;
    if (probe.error != ERROR_PIPE_BUSY) {
      SetLastError(probe.error);
      return FALSE;
    }
    // The time starts at the first busy answer, because the default wait is known only from that
    // verdict.
    if (first) {
      DWORD wait = timeOut == NMPWAIT_USE_DEFAULT_WAIT ? probe.verdict.DefaultTimeout : timeOut;
      deadline = winplat::clock::Deadline(wait);
      first = false;
    }
    int left = winplat::clock::RealMillisecondsUntil(deadline);
    if (left == 0) {
      SetLastError(ERROR_SEM_TIMEOUT);
      return FALSE;
    }
    // Sleeps no longer than the time left: with 3 ms to go it sleeps 3, not 5. A negative value is
    // taken as no limit.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(left < 0 ? kBusyPollMs : std::min(left, kBusyPollMs)));
  }
}
