// The window agent: its thread, its socket and the client side of a request.
#include "user/agent.h"

#include "core/fd.h"
#include "core/machine.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace winplat::user::agent {
namespace {

constexpr uint32_t kMaxFrame = 64u << 20;
constexpr int kPeerTimeoutSeconds = 60;

struct Operations {
  std::mutex lock;
  std::map<std::string, Handler, std::less<>> handlers;
};

Operations& TheOperations() {
  static auto* ops = new Operations;  // never destroyed: the agent thread may outlive statics
  return *ops;
}

bool RunHere(std::string_view name, std::string_view args, std::string* result) {
  Handler handler;
  {
    Operations& ops = TheOperations();
    std::lock_guard guard(ops.lock);
    auto it = ops.handlers.find(name);
    if (it == ops.handlers.end()) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return false;
    }
    handler = it->second;
  }
  if (!handler(args, result)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// The registry folder as a descriptor, so that socket addresses stay short and reach it
// through no link: "/proc/self/fd/<n>/<pid>.sock".
Fd OpenWindowsDir(std::filesystem::path* shown = nullptr) {
  const std::filesystem::path dir = MachineDir("windows");
  if (shown) *shown = dir;
  return Fd(OpenNoLinks(dir, O_PATH | O_DIRECTORY));
}

bool SocketAddress(const Fd& dir, DWORD processId, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  const std::string path =
      "/proc/self/fd/" + std::to_string(dir.Get()) + "/" + std::to_string(processId) + ".sock";
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool Admitted(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == ::geteuid() || cred.uid == 0;
}

void SetTimeouts(int fd) {
  timeval tv{kPeerTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, size_t size) {
  while (size) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFrame(int fd, const std::string& payload) {
  unsigned char length[4];
  for (int i = 0; i < 4; ++i) length[i] = static_cast<unsigned char>(payload.size() >> (8 * i));
  return WriteAll(fd, reinterpret_cast<char*>(length), 4) &&
         WriteAll(fd, payload.data(), payload.size());
}

bool ReadFrame(int fd, std::string* payload) {
  unsigned char length[4];
  if (!ReadAll(fd, reinterpret_cast<char*>(length), 4)) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(length[i]) << (8 * i);
  if (n > kMaxFrame) return false;
  payload->assign(n, '\0');
  return ReadAll(fd, payload->data(), n);
}

// One connection: a request and its reply. A probe (connect and close) sends nothing.
void Serve(Fd connection) {
  if (!Admitted(connection.Get())) return;  // closed unanswered
  SetTimeouts(connection.Get());
  std::string request;
  if (!ReadFrame(connection.Get(), &request)) return;
  std::tuple<std::string, std::string> call;
  if (!Decode(request, call)) return;
  std::string result;
  SetLastError(0);
  const bool ok = RunHere(std::get<0>(call), std::get<1>(call), &result);
  const DWORD error = ok ? 0 : GetLastError();
  WriteFrame(connection.Get(), Encode(ok, error, result));
}

struct Agent {
  std::mutex lock;
  bool threadStarted = false;
  std::thread::id thread;         // the agent's own
  int serving = 0;                // requests read and not yet answered; guarded by lock
  std::condition_variable answered;
  Fd listening;                  // guarded by lock; replaced when the machine root changes
  std::filesystem::path socket;  // its host path
  std::filesystem::path root;
  Fd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

Agent& TheAgent() {
  static auto* agent = new Agent;  // never destroyed: its thread runs until the process ends
  return *agent;
}

void AgentLoop() {
  Agent& agent = TheAgent();
  for (;;) {
    int listening;
    {
      std::lock_guard guard(agent.lock);
      listening = agent.listening.Get();
    }
    pollfd fds[2] = {{agent.wake.Get(), POLLIN, 0}, {listening, POLLIN, 0}};
    const int n = ::poll(fds, listening >= 0 ? 2 : 1, -1);
    if (n < 0) continue;
    if (fds[0].revents & POLLIN) {
      uint64_t value;
      (void)!::read(agent.wake.Get(), &value, sizeof value);
      continue;  // the socket was replaced: poll the new one
    }
    if (listening >= 0 && (fds[1].revents & POLLIN)) {
      std::unique_lock guard(agent.lock);
      if (agent.listening.Get() != listening) continue;
      Fd connection(::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection) continue;
      ++agent.serving;
      guard.unlock();
      Serve(std::move(connection));
      guard.lock();
      --agent.serving;
      agent.answered.notify_all();
    }
  }
}

}  // namespace

void Register(const char* name, Handler handler) {
  Operations& ops = TheOperations();
  std::lock_guard guard(ops.lock);
  ops.handlers[name] = std::move(handler);
}

DWORD ProcessOfHandle(HWND hwnd) {
  // Handles are (process id << 24) | serial; the special values (HWND_TOPMOST, -1...) name
  // no process.
  const uint64_t process = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd)) >> 24;
  return process > 0x7FFFFFFF ? 0 : static_cast<DWORD>(process);
}

bool IsOtherProcess(HWND hwnd) {
  const DWORD process = ProcessOfHandle(hwnd);
  return process != 0 && process != GetCurrentProcessId();
}

bool StartAgent() {
  Agent& agent = TheAgent();
  std::lock_guard guard(agent.lock);
  const std::filesystem::path root = MachineRoot();
  if (agent.listening && agent.root == root) return true;
  std::filesystem::path shown;
  Fd dir = OpenWindowsDir(&shown);
  if (!dir) return false;
  const DWORD self = GetCurrentProcessId();
  const std::string name = std::to_string(self) + ".sock";
  sockaddr_un address;
  if (!SocketAddress(dir, self, &address)) return false;
  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return false;
  ::unlinkat(dir.Get(), name.c_str(), 0);  // a socket left by an ended process of this id
  if (::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::fchmodat(dir.Get(), name.c_str(), 0600, 0) != 0 || ::listen(socket.Get(), 16) != 0)
    return false;
  agent.listening = std::move(socket);
  agent.socket = shown / name;
  agent.root = root;
  if (!agent.threadStarted) {
    agent.threadStarted = true;
    std::thread loop(AgentLoop);
    agent.thread = loop.get_id();
    loop.detach();
  } else {
    const uint64_t one = 1;
    (void)!::write(agent.wake.Get(), &one, sizeof one);
  }
  return true;
}

void StopAgent() {
  Agent& agent = TheAgent();
  std::unique_lock guard(agent.lock);
  if (!agent.socket.empty()) ::unlink(agent.socket.c_str());
  agent.socket.clear();
  // A request whose work ended the process (a click that closed its last window) still gets
  // its answer; one that waits for the ending process gives up after a while.
  if (std::this_thread::get_id() != agent.thread)
    agent.answered.wait_for(guard, std::chrono::seconds(2), [&] { return agent.serving == 0; });
}

namespace {

// A connection to another process's agent, its owner checked. Empty with the last error set.
Fd Connect(DWORD processId) {
  Fd dir = OpenWindowsDir();
  sockaddr_un address;
  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!dir || !socket || !SocketAddress(dir, processId, &address) ||
      ::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return Fd();
  }
  if (!Admitted(socket.Get())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return Fd();
  }
  return socket;
}

}  // namespace

bool AgentAlive(DWORD processId) {
  if (processId == GetCurrentProcessId()) return true;
  return static_cast<bool>(Connect(processId));
}

bool Run(DWORD processId, std::string_view name, const std::string& args, std::string* result) {
  if (processId == 0 || processId == GetCurrentProcessId()) return RunHere(name, args, result);
  Fd socket = Connect(processId);
  if (!socket) return false;
  SetTimeouts(socket.Get());
  std::string reply;
  if (!WriteFrame(socket.Get(), Encode(std::string(name), args)) ||
      !ReadFrame(socket.Get(), &reply)) {
    SetLastError(ERROR_ACCESS_DENIED);  // it closed unanswered: refused, or it ended
    return false;
  }
  std::tuple<bool, DWORD, std::string> answer;
  if (!Decode(reply, answer)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (!std::get<0>(answer)) {
    SetLastError(std::get<1>(answer));
    return false;
  }
  *result = std::move(std::get<2>(answer));
  return true;
}

}  // namespace winplat::user::agent
