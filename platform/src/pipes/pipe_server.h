// The serving side of a pipe: its instances and the listener that hands clients to them.
// Internal to winplat.
//
// The first instance of a name in this process binds the pipe's socket, under a lock file that
// keeps other processes from serving the same name; a thread of the listener accepts every
// client, checks it and gives it to an instance that waits for one, or answers busy. The
// listener ends with the last instance.
#pragma once

#include "pipes/pipe_end.h"
#include "security/descriptor.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace winplat::pipes {

class PipeListener;

// An instance created with FILE_FLAG_OVERLAPPED pends ConnectNamedPipe and ReadFile given an
// OVERLAPPED (one of each at a time) and completes WriteFile's record at once; CancelIo ends
// the calling thread's pending requests.
class ServerInstance : public PipeEnd {
 public:
  ServerInstance(std::shared_ptr<PipeListener> listener, Rules rules, PipeChannel::ReadMode mode,
                 bool overlapped);
  ~ServerInstance() override;

  // ConnectNamedPipe and DisconnectNamedPipe: ERROR_SUCCESS or their error.
  DWORD Connect(OVERLAPPED* overlapped);
  DWORD Disconnect();
  DWORD Cancel(DWORD threadId) override;

  // The descriptor of the creating call's security attributes, if it gave one; set before the
  // handle is published.
  std::optional<security::DescriptorRecord> descriptor;

 protected:
  std::shared_ptr<PipeChannel> Channel(DWORD* error) override;
  DWORD ReadFrom(const std::shared_ptr<PipeChannel>& channel, void* buffer, DWORD size,
                 DWORD* done, OVERLAPPED* overlapped) override;
  DWORD WriteTo(const std::shared_ptr<PipeChannel>& channel, const void* data, DWORD size,
                DWORD* done, OVERLAPPED* overlapped) override;

 private:
  friend class PipeListener;
  enum class State { Listening, Connected, Disconnected };
  struct PendingRead;

  // Ends a pending read: its waiter stopped, its record completed with `error` unless the
  // message came first. Without the listener's mutex.
  static void EndRead(std::unique_ptr<PendingRead> read, DWORD error);
  // Ends a pending connect with `error`; with the listener's mutex held.
  void EndConnect(DWORD error);

  std::shared_ptr<PipeListener> listener_;
  const bool overlapped_;
  // Guarded by the listener's mutex.
  State state_ = State::Listening;
  std::shared_ptr<PipeChannel> channel_;
  OVERLAPPED* connectRecord_ = nullptr;
  DWORD connectThread_ = 0;
  // The read that pends or last pended, guarded by readMutex_.
  std::mutex readMutex_;
  std::unique_ptr<PendingRead> read_;
};

struct InstanceRequest {
  PipeEnd::Rules rules;  // messageType decides only for the first instance
  PipeChannel::ReadMode mode = PipeChannel::ReadMode::Byte;
  DWORD maxInstances = 1;    // likewise
  DWORD defaultTimeout = 0;  // likewise
  bool firstInstance = false;
  bool overlapped = false;   // FILE_FLAG_OVERLAPPED
};

// A new instance of the pipe `name` (folded), or null with *error set.
std::shared_ptr<ServerInstance> CreateInstance(const std::u16string& name,
                                               const InstanceRequest& request, DWORD* error);

// The descriptor kept by the server handle `pipe`; nullopt for another handle or none kept.
std::optional<security::DescriptorRecord> DescriptorOf(HANDLE pipe);

}  // namespace winplat::pipes
