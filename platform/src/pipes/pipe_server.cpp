/*
 * Serves pipe names: CreateInstance finds or starts the listener of a name, whose thread greets
 * clients and hands each admitted connection to a listening instance. Instances own the listener
 * through shared pointers, while the listener keeps plain pointers to them and the process-wide
 * table only a weak one, so the last instance to go ends the listener. The listener's mutex guards
 * connection state, and each instance's readMutex_ guards its pending read. Overlapped reads wait
 * on a thread of their own, which has to be joined before its record is dropped.
 */
#include "pipes/pipe_server.h"
#include "core/machine.h"

#include "pipes/handshake.h"
#include "pipes/pipe_socket.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>
#include <winplat/pipes.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace winplat::pipes {

class PipeListener {
 public:
  struct Settings {
    bool messageType;
    DWORD maxInstances;
    DWORD defaultTimeout;
  };

  // Binds the pipe's socket and starts accepting; null with *error set.
  static std::shared_ptr<PipeListener> Start(const std::u16string& name, const PipeFiles& files,
                                             Settings settings, DWORD* error);
  ~PipeListener();

  const Settings& settings() const { return settings_; }
  std::mutex& mutex() { return mutex_; }
  std::condition_variable& changed() { return changed_; }
  // Both with mutex() held.
  bool Full() const {
    // Counts instances that exist, whatever their state: with a maximum of 2, a connected and a
    // disconnected one leave no room for a third.
    return settings_.maxInstances != PIPE_UNLIMITED_INSTANCES &&
           instances_.size() >= settings_.maxInstances;
  }
  void Add(ServerInstance* instance) { instances_.push_back(instance); }
  void Remove(ServerInstance* instance) { std::erase(instances_, instance); }

 private:
  PipeListener(std::u16string name, PipeFiles files, Settings settings, Fd lock, Fd socket,
               Fd wake);
  void AcceptLoop();
  void Admit(Fd client);

  const std::u16string name_;
  const PipeFiles files_;
  const Settings settings_;
  Fd lock_;  // flock'ed while this process serves the name
  Fd socket_;
  Fd wake_;  // an eventfd that ends AcceptLoop
  std::thread acceptor_;

  std::mutex mutex_;
  std::condition_variable changed_;         // an instance's state changed
  std::vector<ServerInstance*> instances_;  // guarded by mutex_
};

namespace {

// How long a connected client has to send its hello.
constexpr int kHelloWaitMs = 1000;

// This process's listeners by socket file. A listener that is on its way out stays listed
// (expired) until it has given up its socket and lock, so that a new first instance of the
// same name waits for it instead of finding the lock still held.
struct ListenerTable {
  std::mutex mutex;
  std::condition_variable erased;
  std::map<std::string, std::weak_ptr<PipeListener>> listeners;
};

ListenerTable& Listeners() {
  static ListenerTable* table = new ListenerTable;  // outlives every static destructor
  return *table;
}

DWORD BindError(int error) {
  return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_GEN_FAILURE;
}

}  // namespace

// The lock has to come first, since it proves that no other process serves the name and that a
// socket file found here is stale. CreateInstance calls this with the table's mutex held, so two
// threads cannot start the same name at once.
std::shared_ptr<PipeListener> PipeListener::Start(const std::u16string& name,
                                                  const PipeFiles& files, Settings settings,
                                                  DWORD* error) {
  Fd lock(OpenNoLinks(files.lock, O_RDWR | O_CREAT, 0600));
  if (!lock) {
    *error = BindError(errno);
    return nullptr;
  }
  // LOCK_NB makes a name served by another process fail at once instead of waiting for that
  // process to end.
  if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
    *error = errno == EWOULDBLOCK ? ERROR_ACCESS_DENIED : ERROR_GEN_FAILURE;
    return nullptr;
  }
  // Whatever socket file is left belongs to a process that ended without removing it.
  ::unlink(files.socket.c_str());
  Fd socket = NewSocket();
  int bound = socket ? BindTo(socket.Get(), files.socket) : errno;
  // The mode is set before listen, so no client can connect while the file still has wider
  // permissions. When bound is 0, the failing call was chmod or listen and errno holds the reason.
  if (bound != 0 || ::chmod(files.socket.c_str(), 0600) != 0 || ::listen(socket.Get(), 64) != 0) {
    *error = BindError(bound ? bound : errno);
    ::unlink(files.socket.c_str());
    return nullptr;
  }
  Fd wake(::eventfd(0, EFD_CLOEXEC));
  if (!wake) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    ::unlink(files.socket.c_str());
    return nullptr;
  }
  return std::shared_ptr<PipeListener>(
      new PipeListener(name, files, settings, std::move(lock), std::move(socket), std::move(wake)));
}

PipeListener::PipeListener(std::u16string name, PipeFiles files, Settings settings, Fd lock,
                           Fd socket, Fd wake)
    : name_(std::move(name)),
      files_(std::move(files)),
      settings_(settings),
      lock_(std::move(lock)),
      socket_(std::move(socket)),
      wake_(std::move(wake)) {
  // Started in the body and not in the initialiser list: mutex_, changed_ and instances_ are
  // declared after acceptor_ and must exist before the thread uses them.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. The thread is joined before anything it uses goes away, and the socket file
// is removed while the lock is still held; after the lock is given up, the file could be another
// process's new socket. The table entry goes last, so that a creator waiting on `erased` finds the
// lock free.
PipeListener::~PipeListener() {
  uint64_t one = 1;
  (void)!::write(wake_.Get(), &one, sizeof one);
  acceptor_.join();
  ::unlink(files_.socket.c_str());
  socket_.Reset();
  lock_.Reset();
  ListenerTable& table = Listeners();
  {
    std::lock_guard lock(table.mutex);
    auto it = table.listeners.find(files_.socket.string());
    if (it != table.listeners.end() && it->second.expired()) table.listeners.erase(it);
  }
  table.erased.notify_all();
}

// Handles one client at a time, so a client that is slow with its hello holds up the others for at
// most kHelloWaitMs.
void PipeListener::AcceptLoop() {
  for (;;) {
    pollfd entries[2] = {{socket_.Get(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
    if (::poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the socket, so that the destructor's join does not wait for queued clients.
    if (entries[1].revents) return;
    Fd client(::accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (client) Admit(std::move(client));
  }
}

// Checks one client and connects it to a listening instance. An early return drops the client's
// descriptor; only an admitted kHelloConnect moves it on into a channel.
void PipeListener::Admit(Fd client) {
  PipeVerdict verdict{};
  verdict.MessageType = settings_.messageType ? 1 : 0;
  // A default of 0 stands for 50 ms, as in Win32.
  verdict.DefaultTimeout = settings_.defaultTimeout ? settings_.defaultTimeout : 50;
  auto answer = [&](VerdictAnswer value) {
    verdict.Answer = value;
    return ::send(client.Get(), &verdict, sizeof verdict, MSG_NOSIGNAL) ==
           static_cast<ssize_t>(sizeof verdict);
  };

  // The hello is read before any verdict: a socket closed with it unread would reset the
  // link, and the client would see that instead of its refusal.
  PipeHello hello{};
  if (!WaitReadable(client.Get(), kHelloWaitMs) ||
      ::recv(client.Get(), &hello, sizeof hello, MSG_DONTWAIT) !=
          static_cast<ssize_t>(sizeof hello))
    return;
  // The kernel supplies these credentials, so they do not depend on what the hello says. Only this
  // process's effective user and root pass.
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(client.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
      (peer.uid != ::geteuid() && peer.uid != 0)) {
    answer(kVerdictDenied);
    return;
  }
  // The name comes from the client and may lack its terminator, which the comparison below needs.
  hello.Name[kMaxPipePath - 1] = 0;
  if (name_ != hello.Name) {
    answer(kVerdictUnknown);
    return;
  }

  // Held to the end, so that the instance found stays valid: its destructor needs this mutex to
  // take itself off the list.
  std::lock_guard lock(mutex_);
  auto waiting = std::find_if(instances_.begin(), instances_.end(), [](ServerInstance* instance) {
    return instance->state_ == ServerInstance::State::Listening;
  });
  bool admitted = waiting != instances_.end();
  // The verdict goes first: once the instance has the channel, its data may follow.
  if (!answer(admitted ? kVerdictAdmitted : kVerdictBusy)) return;
  // A probe ends here with its answer, and the instance stays free for a real connect.
  if (!admitted || hello.Kind != kHelloConnect) return;
  (*waiting)->channel_ = std::make_shared<PipeChannel>(std::move(client));
  (*waiting)->state_ = ServerInstance::State::Connected;
  (*waiting)->EndConnect(ERROR_SUCCESS);
  // Wakes a blocking Connect; a pending overlapped one was completed by EndConnect just above.
  changed_.notify_all();
}

// A read that pends on an overlapped instance: a thread of its own waits for the message and
// completes the caller's record.
struct ServerInstance::PendingRead {
  OVERLAPPED* record = nullptr;
  DWORD thread = 0;  // the thread that issued it, for CancelIo
  Fd wake;           // an eventfd that stops the waiter
  // Set by the waiter just before it completes the record, so a caller woken by that completion
  // finds the read ended and may start another.
  std::atomic<bool> completed{false};
  std::thread waiter;
};

ServerInstance::ServerInstance(std::shared_ptr<PipeListener> listener, Rules rules,
                               PipeChannel::ReadMode mode, bool overlapped)
    : PipeEnd(rules, mode), listener_(std::move(listener)), overlapped_(overlapped) {}

// Both pending requests are completed before the members go. The guard is released at the end of
// this body, before listener_ drops what may be the last reference to the mutex's owner.
ServerInstance::~ServerInstance() {
  EndRead(std::move(read_), ERROR_OPERATION_ABORTED);
  std::lock_guard lock(listener_->mutex());
  listener_->Remove(this);
  EndConnect(ERROR_OPERATION_ABORTED);
  if (channel_) channel_->Shutdown();
}

// Waits for a client, or pends when both the instance and the call are overlapped. An instance
// listens from its creation, so a client may already be there: that gives ERROR_PIPE_CONNECTED,
// and an OVERLAPPED passed along is left uncompleted.
DWORD ServerInstance::Connect(OVERLAPPED* overlapped) {
  {
    // The record may be used again: a read that ended no longer touches it.
    std::lock_guard lock(readMutex_);
    if (read_ && read_->completed) EndRead(std::move(read_), ERROR_SUCCESS);
  }
  std::unique_lock lock(listener_->mutex());
  if (state_ == State::Connected) return ERROR_PIPE_CONNECTED;
  if (overlapped_ && overlapped) {
    // There is room for one pending connect; a second would overwrite the first record, which
    // would then never complete.
    if (connectRecord_) return ERROR_INVALID_PARAMETER;
    state_ = State::Listening;
    connectRecord_ = overlapped;
    connectThread_ = GetCurrentThreadId();
    StartOverlapped(overlapped);
    listener_->changed().notify_all();
    return ERROR_IO_PENDING;
  }
  state_ = State::Listening;
  // The wait releases the mutex, so Admit or Disconnect can change the state. Any state but
  // Connected afterwards means that Disconnect ended the wait.
  listener_->changed().wait(lock, [this] { return state_ != State::Listening; });
  return state_ == State::Connected ? ERROR_SUCCESS : ERROR_PIPE_NOT_CONNECTED;
}

DWORD ServerInstance::Disconnect() {
  std::unique_ptr<PendingRead> read;
  {
    std::lock_guard lock(readMutex_);
    read = std::move(read_);
  }
  // Ended before the shutdown below, so that the record gets this error and not the broken pipe
  // that the waiter would find on the closed socket.
  EndRead(std::move(read), ERROR_PIPE_NOT_CONNECTED);
  std::lock_guard lock(listener_->mutex());
  if (state_ == State::Disconnected) return ERROR_PIPE_NOT_CONNECTED;
  EndConnect(ERROR_PIPE_NOT_CONNECTED);
  // Calls that already hold the channel are woken by the shutdown; the reset only drops this
  // instance's reference.
  if (channel_) channel_->Shutdown();
  channel_.reset();
  state_ = State::Disconnected;
  listener_->changed().notify_all();
  return ERROR_SUCCESS;
}

// Ends only what the given thread issued: a read or connect of another thread stays pending.
DWORD ServerInstance::Cancel(DWORD threadId) {
  std::unique_ptr<PendingRead> read;
  {
    std::lock_guard lock(readMutex_);
    if (read_ && read_->thread == threadId) read = std::move(read_);
  }
  EndRead(std::move(read), ERROR_OPERATION_ABORTED);
  std::lock_guard lock(listener_->mutex());
  if (connectRecord_ && connectThread_ == threadId) EndConnect(ERROR_OPERATION_ABORTED);
  return ERROR_SUCCESS;
}

// Stops the waiter and joins it, after which nothing touches the record or the caller's buffer.
// The message may still win the race: `completed` is then set and the waiter's own result stands,
// so the record is completed once. On a read that has already ended this only collects the thread,
// and `error` goes unused.
void ServerInstance::EndRead(std::unique_ptr<PendingRead> read, DWORD error) {
  if (!read) return;
  uint64_t one = 1;
  (void)!::write(read->wake.Get(), &one, sizeof one);
  if (read->waiter.joinable()) read->waiter.join();
  if (!read->completed) CompleteOverlapped(read->record, error, 0);
}

// Clearing the record makes a second call do nothing, so Admit, Cancel, Disconnect and the
// destructor can each call this without checking first.
void ServerInstance::EndConnect(DWORD error) {
  if (!connectRecord_) return;
  CompleteOverlapped(connectRecord_, error, 0);
  connectRecord_ = nullptr;
}

// Tries to read at once, and starts a waiter thread only if no message is there. Without an
// OVERLAPPED, or on an instance that is not overlapped, the base class's blocking read serves.
DWORD ServerInstance::ReadFrom(const std::shared_ptr<PipeChannel>& channel, void* buffer,
                               DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  if (!overlapped_ || !overlapped) return PipeEnd::ReadFrom(channel, buffer, size, done, overlapped);
  std::lock_guard lock(readMutex_);
  if (read_) {
    if (!read_->completed) return ERROR_NOT_SUPPORTED;  // one pending read at a time
    // The waiter has finished or is just completing its record; joining it frees read_ for the new
    // request.
    EndRead(std::move(read_), ERROR_SUCCESS);
  }
  // A message already there completes the request at once.
  const PipeChannel::ReadMode mode = Mode();
  const DWORD error = channel->TryRead(buffer, size, done, mode);
  if (error != ERROR_IO_PENDING) {
    CompleteOverlapped(overlapped, error, *done);
    return error;
  }
  auto read = std::make_unique<PendingRead>();
  read->record = overlapped;
  read->thread = GetCurrentThreadId();
  read->wake = Fd(::eventfd(0, EFD_CLOEXEC));
  if (!read->wake) return ERROR_NOT_ENOUGH_MEMORY;
  // From here on the record counts as started, so each way out has to complete it or leave that to
  // the waiter.
  StartOverlapped(overlapped);
  // The waiter gets a plain pointer, which stays valid because read_ takes ownership below and
  // EndRead joins the thread before the object is freed.
  PendingRead* pending = read.get();
  try {
    read->waiter = std::thread([channel, buffer, size, mode, pending] {
      while (channel->WaitReadable(pending->wake.Get())) {
        DWORD count = 0;
        const DWORD result = channel->TryRead(buffer, size, &count, mode);
        // Another read may have taken the message between the wait and this try; then the wait
        // starts over.
        if (result == ERROR_IO_PENDING) continue;
        pending->completed = true;
        CompleteOverlapped(pending->record, result, count);
        return;
      }
    });
  } catch (const std::system_error&) {
    // No thread runs in this case, so the started record has to be completed here.
    CompleteOverlapped(overlapped, ERROR_NOT_ENOUGH_MEMORY, 0);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  read_ = std::move(read);
  return ERROR_IO_PENDING;
}

DWORD ServerInstance::WriteTo(const std::shared_ptr<PipeChannel>& channel, const void* data,
                              DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  if (!overlapped_ || !overlapped) return PipeEnd::WriteTo(channel, data, size, done, overlapped);
  {
    std::lock_guard lock(readMutex_);
    // The caller may pass the ended read's record to this write, so its waiter is joined first, as
    // in Connect.
    if (read_ && read_->completed) EndRead(std::move(read_), ERROR_SUCCESS);
  }
  // The message is sent before the call returns.
  const DWORD error = channel->Write(data, size, done);
  CompleteOverlapped(overlapped, error, *done);
  return error;
}

// Returns a reference taken under the mutex, so a Disconnect right afterwards cannot free the
// channel under the calling read or write.
std::shared_ptr<PipeChannel> ServerInstance::Channel(DWORD* error) {
  std::lock_guard lock(listener_->mutex());
  switch (state_) {
    case State::Listening:
      *error = ERROR_PIPE_LISTENING;
      return nullptr;
    case State::Disconnected:
      *error = ERROR_PIPE_NOT_CONNECTED;
      return nullptr;
    case State::Connected:
      return channel_;
  }
  return nullptr;
}

// Joins the listener this process already has for the name, or starts one. The table's mutex is
// held throughout, so of two threads creating the same name one starts the listener and the other
// finds it.
std::shared_ptr<ServerInstance> CreateInstance(const std::u16string& name,
                                               const InstanceRequest& request, DWORD* error) {
  PipeFiles files = FilesOf(name);
  const std::string key = files.socket.string();
  ListenerTable& table = Listeners();
  // Declared before the lock: dropping the last reference runs the listener's destructor,
  // which takes the table's lock itself.
  std::shared_ptr<PipeListener> listener;
  std::unique_lock tableLock(table.mutex);
  for (auto it = table.listeners.find(key); it != table.listeners.end();
       it = table.listeners.find(key)) {
    listener = it->second.lock();
    if (listener) break;
    // The entry is listed but expired, so its destructor is still running. The wait releases the
    // table's mutex, which that destructor needs to erase the entry.
    table.erased.wait(tableLock);
  }
  // Covers a name served by this process; one served by another process fails on the lock in
  // Start.
  if (listener && request.firstInstance) {
    *error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  if (!listener) {
    PipeListener::Settings settings{request.rules.messageType, request.maxInstances,
                                    request.defaultTimeout};
    listener = PipeListener::Start(name, files, settings, error);
    if (!listener) return nullptr;
    table.listeners[key] = listener;
  }
  PipeEnd::Rules rules = request.rules;
  // A later instance takes the pipe's type from the first one, whatever its own request says.
  rules.messageType = listener->settings().messageType;
  std::lock_guard lock(listener->mutex());
  if (listener->Full()) {
    *error = ERROR_PIPE_BUSY;
    return nullptr;
  }
  auto instance =
      std::make_shared<ServerInstance>(listener, rules, request.mode, request.overlapped);
  // Once the mutex is released, the acceptor may connect a client to this instance, even before
  // the caller has called Connect.
  listener->Add(instance.get());
  return instance;
}

}  // namespace winplat::pipes
