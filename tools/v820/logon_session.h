// The logon of the machine's user for the length of one command: the status monitor, started
// by its Run value, runs while the object lives and is ended with it. A monitor that already
// ran on the machine is used and left running.
#pragma once

#include <windows.h>

#include "unique_handle.h"

namespace v820 {

// Whether a status monitor serves its pipe on the machine of V820_ROOT.
bool StatusMonitorRuns();

// Waits until the status monitor started as `process` serves its pipe (or one that ran
// before it does); false when the process ended without a served pipe or the wait ran out.
bool WaitForStatusMonitor(HANDLE process);

class LogonSession {
 public:
  // Logs on and waits until the monitor serves its pipe; says on the standard output how it
  // went.
  LogonSession();
  // Asks the monitor it started to end and waits for that.
  ~LogonSession();
  LogonSession(const LogonSession&) = delete;
  LogonSession& operator=(const LogonSession&) = delete;

  // The monitor serves its pipe.
  bool MonitorRuns() const { return runs_; }

 private:
  UniqueKernelHandle monitor_;
  bool runs_ = false;
};

}  // namespace v820
