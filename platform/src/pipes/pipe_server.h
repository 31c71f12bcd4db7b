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
#include <optional>
#include <string>

namespace winplat::pipes {

class PipeListener;

class ServerInstance : public PipeEnd {
 public:
  ServerInstance(std::shared_ptr<PipeListener> listener, Rules rules, PipeChannel::ReadMode mode);
  ~ServerInstance() override;

  // ConnectNamedPipe and DisconnectNamedPipe: ERROR_SUCCESS or their error.
  DWORD Connect();
  DWORD Disconnect();

  // The descriptor of the creating call's security attributes, if it gave one; set before the
  // handle is published.
  std::optional<security::DescriptorRecord> descriptor;

 protected:
  std::shared_ptr<PipeChannel> Channel(DWORD* error) override;

 private:
  friend class PipeListener;
  enum class State { Listening, Connected, Disconnected };

  std::shared_ptr<PipeListener> listener_;
  // Guarded by the listener's mutex.
  State state_ = State::Listening;
  std::shared_ptr<PipeChannel> channel_;
};

struct InstanceRequest {
  PipeEnd::Rules rules;  // messageType decides only for the first instance
  PipeChannel::ReadMode mode = PipeChannel::ReadMode::Byte;
  DWORD maxInstances = 1;    // likewise
  DWORD defaultTimeout = 0;  // likewise
  bool firstInstance = false;
};

// A new instance of the pipe `name` (folded), or null with *error set.
std::shared_ptr<ServerInstance> CreateInstance(const std::u16string& name,
                                               const InstanceRequest& request, DWORD* error);

// The descriptor kept by the server handle `pipe`; nullopt for another handle or none kept.
std::optional<security::DescriptorRecord> DescriptorOf(HANDLE pipe);

}  // namespace winplat::pipes
