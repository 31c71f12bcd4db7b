// Process records: a watcher thread per process waits on its pidfd and records its end.
#include "process/process_object.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace winplat::process {
namespace {

// The weak pointers let a record go once its handles and its watcher thread have released it; the
// mutex guards the map alone, not the records.
struct Known {
  std::mutex mutex;
  std::map<pid_t, std::weak_ptr<ProcessRecord>> records;
};

Known& TheKnown() {
  static Known* known = new Known;  // used by watcher threads until _exit
  return *known;
}

}  // namespace

// Takes ownership of both descriptors, which the destructor closes; an exitReport of -1 means
// there is none.
ProcessRecord::ProcessRecord(pid_t pid, int pidfd, int exitReport, bool child)
    : pid_(pid), pidfd_(pidfd), exitReport_(exitReport), child_(child) {}

ProcessRecord::~ProcessRecord() {
  ::close(pidfd_);
  if (exitReport_ >= 0) ::close(exitReport_);
}

std::shared_ptr<ProcessRecord> ProcessRecord::Child(pid_t pid, int pidfd, int exitReport) {
  std::shared_ptr<ProcessRecord> record(new ProcessRecord(pid, pidfd, exitReport, true));
  record->Watch(record);
  return record;
}

std::shared_ptr<ProcessRecord> ProcessRecord::Other(pid_t pid, int pidfd) {
  std::shared_ptr<ProcessRecord> record(new ProcessRecord(pid, pidfd, -1, false));
  record->Watch(record);
  return record;
}

// The thread's own reference keeps the record, and so the pidfd it polls, alive until the end is
// recorded, even if every handle is closed before.
void ProcessRecord::Watch(std::shared_ptr<ProcessRecord> self) {
  std::thread([self = std::move(self)] {
    pollfd poller{self->pidfd_, POLLIN, 0};
    while (::poll(&poller, 1, -1) < 0 && errno == EINTR) {
    }
    // Only a parent can collect an exit status, so the end of any other process is recorded with
    // code 0.
    if (!self->child_) return self->Ended(0);
    siginfo_t info{};
    while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(self->pidfd_), &info,
                    WEXITED) < 0 &&
           errno == EINTR) {
    }
    // The whole code, when the child's ExitProcess reported it.
    uint32_t reported = 0;
    // A child that ended without ExitProcess leaves no report. CreateProcessW made this end
    // non-blocking, so the read then fails at once, even if a descendant still holds the write
    // end, and the host status decides.
    if (self->exitReport_ >= 0 &&
        ::read(self->exitReport_, &reported, sizeof reported) == sizeof reported)
      return self->Ended(reported);
    bool killed = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    bool terminated;
    DWORD terminateCode;
    {
      std::lock_guard lock(WaitLock());
      terminated = self->terminated_;
      terminateCode = self->terminateCode_;
    }
    // After Terminate(7) a SIGKILL death gives 7; without a Terminate call it gives 128 + 9 = 137.
    // A child that exits with 3 before the signal lands keeps 3.
    if (killed && terminated && info.si_status == SIGKILL) return self->Ended(terminateCode);
    self->Ended(killed ? 128 + static_cast<DWORD>(info.si_status)
                       : static_cast<DWORD>(info.si_status) & 0xFF);
  }).detach();
}

// The code and the flag are set together under the wait lock before waiters are woken, so a woken
// waiter finds both in place.
void ProcessRecord::Ended(DWORD code) {
  {
    std::lock_guard lock(WaitLock());
    exitCode_ = code;
    ended_ = true;
  }
  WakeWaiters();
}

// Gives STILL_ACTIVE until the watcher has run Ended, which may be slightly after the process is
// gone.
DWORD ProcessRecord::ExitCode() {
  std::lock_guard lock(WaitLock());
  return ended_ ? exitCode_ : STILL_ACTIVE;
}

bool ProcessRecord::Terminate(UINT code) {
  {
    std::lock_guard lock(WaitLock());
    if (ended_) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    // Noted before the signal is sent, because the watcher may see the death at once and needs the
    // code by then.
    terminated_ = true;
    terminateCode_ = code;
  }
  // ESRCH means the process ended before the watcher recorded it, which counts as success. The
  // pidfd keeps the signal from reaching a later process with the same pid. True means the signal
  // was sent, not that the end is recorded.
  if (::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0 && errno != ESRCH) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

std::shared_ptr<ProcessRecord> KnownProcess(pid_t pid) {
  Known& known = TheKnown();
  std::lock_guard lock(known.mutex);
  auto it = known.records.find(pid);
  // Null also when the entry is still in the map but its record is already gone.
  return it == known.records.end() ? nullptr : it->second.lock();
}

void RememberProcess(const std::shared_ptr<ProcessRecord>& record) {
  Known& known = TheKnown();
  std::lock_guard lock(known.mutex);
  // Sweeping here keeps the map from growing with dead entries; the assignment below replaces an
  // older record when a pid is reused.
  std::erase_if(known.records, [](const auto& entry) { return entry.second.expired(); });
  known.records[record->Pid()] = record;
}

}  // namespace winplat::process
