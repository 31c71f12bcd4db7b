// What a pipe handle names: either end of a pipe. Internal to winplat.
#pragma once

#include "files/file_object.h"
#include "pipes/pipe_channel.h"

#include <atomic>
#include <memory>

namespace winplat::pipes {

class PipeEnd : public FileObject {
 public:
  struct Rules {
    bool messageType = false;  // a message pipe
    bool canRead = false;
    bool canWrite = false;
  };
  PipeEnd(Rules rules, PipeChannel::ReadMode mode) : rules_(rules), mode_(mode) {}

  DWORD Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Flush() override;

  // SetNamedPipeHandleState's mode word.
  DWORD SetMode(DWORD mode);

 protected:
  // The connection a call works on now, or null with the error the call gives.
  virtual std::shared_ptr<PipeChannel> Channel(DWORD* error) = 0;
  // Read and Write once the call's rights and connection are checked; these block.
  virtual DWORD ReadFrom(const std::shared_ptr<PipeChannel>& channel, void* buffer, DWORD size,
                         DWORD* done, OVERLAPPED* overlapped);
  virtual DWORD WriteTo(const std::shared_ptr<PipeChannel>& channel, const void* data, DWORD size,
                        DWORD* done, OVERLAPPED* overlapped);
  PipeChannel::ReadMode Mode() const { return mode_; }

 private:
  const Rules rules_;
  std::atomic<PipeChannel::ReadMode> mode_;
};

}  // namespace winplat::pipes
