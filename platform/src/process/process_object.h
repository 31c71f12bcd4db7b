// What a process handle names: one record per process this process knows, watched through a
// pidfd until the process ends, and the exit code kept afterwards. Internal to winplat.
#pragma once

#include "kernel/waitable.h"

#include <sys/types.h>

#include <memory>

namespace winplat::process {

// The state of one process, shared by every handle of it in this process.
class ProcessRecord {
 public:
  // A child this process started: reaped when it ends. `exitReport` is the read end of the
  // pipe on which the child's ExitProcess reports its whole exit code (or -1).
  static std::shared_ptr<ProcessRecord> Child(pid_t pid, int pidfd, int exitReport);
  // A process this process did not start: its end is seen, its exit code is not.
  static std::shared_ptr<ProcessRecord> Other(pid_t pid, int pidfd);
  ~ProcessRecord();

  pid_t Pid() const { return pid_; }
  // Under WaitLock().
  bool EndedLocked() const { return ended_; }
  DWORD ExitCode();  // STILL_ACTIVE while running
  // Kills the process; its exit code becomes `code` unless it had already ended.
  bool Terminate(UINT code);

 private:
  ProcessRecord(pid_t pid, int pidfd, int exitReport, bool child);
  void Watch(std::shared_ptr<ProcessRecord> self);
  void Ended(DWORD code);

  const pid_t pid_;
  const int pidfd_;
  const int exitReport_;
  const bool child_;
  // Guarded by WaitLock().
  bool ended_ = false;
  bool terminated_ = false;
  DWORD exitCode_ = 0;
  DWORD terminateCode_ = 0;
};

// A process handle or a thread handle of PROCESS_INFORMATION: signalled when the process ends.
class ProcessHandle : public Waitable {
 public:
  ProcessHandle(std::shared_ptr<ProcessRecord> record, bool thread, DWORD access)
      : record_(std::move(record)), thread_(thread), access_(access) {}
  bool TryReserve(DWORD) override { return record_->EndedLocked(); }
  ProcessRecord& Record() { return *record_; }
  bool IsThread() const { return thread_; }
  bool Allows(DWORD access) const { return (access_ & access) != 0; }

 private:
  std::shared_ptr<ProcessRecord> record_;
  bool thread_;
  DWORD access_;
};

// The record of a process this process already knows (a child it started, or one opened
// before), or null.
std::shared_ptr<ProcessRecord> KnownProcess(pid_t pid);
void RememberProcess(const std::shared_ptr<ProcessRecord>& record);

}  // namespace winplat::process
