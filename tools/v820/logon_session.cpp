/*
 * Starts the machine's Run programs for one command and judges by the status pipe whether the
 * monitor is up. The constructor logs on only when no pipe is found, and keeps the monitor's
 * process handle. The destructor acts only on that handle, so a monitor that ran before is left
 * alone.
 */
#include "logon_session.h"

#include <cstdio>
#include <utility>

#include "status_monitor_services.h"
#include "status_pipe.h"
#include "winplat_testing/logon.h"
#include "winplat_testing/waits.h"

namespace v820 {
namespace {

// Ample for a program start on a loaded machine.
constexpr DWORD kMonitorWaitMs = 30000;

}  // namespace

bool StatusMonitorRuns() {
  // A pipe whose instances are all busy fails with another error than ERROR_FILE_NOT_FOUND and
  // still counts as running.
  return WaitNamedPipeW(kStatusPipeName, 0) || GetLastError() != ERROR_FILE_NOT_FOUND;
}

bool WaitForStatusMonitor(HANDLE process) {
  auto ended = [process] { return WaitForSingleObject(process, 0) != WAIT_TIMEOUT; };
  // The wait also ends when the process does, so the pipe is asked for once more to tell the two
  // apart.
  return winplat::testing::WaitUntil([&] { return StatusMonitorRuns() || ended(); },
                                     kMonitorWaitMs) &&
         StatusMonitorRuns();
}

LogonSession::LogonSession() {
  if (StatusMonitorRuns()) {
    std::printf("v820: the status monitor already runs on the machine\n");
    runs_ = true;
    return;
  }
  for (winplat::testing::LoggedOnProgram& program : winplat::testing::LogOn()) {
    // A handle not moved to monitor_ closes with its turn of the loop; the program runs on.
    UniqueKernelHandle process(program.process);
    if (program.valueName == kStatusMonitorRunValue && process && !monitor_)
      monitor_ = std::move(process);
  }
  runs_ = monitor_ && WaitForStatusMonitor(monitor_.Get());
  if (runs_)
    std::printf("v820: logged on; the status monitor TLV820SM.exe runs\n");
  else
    std::printf("v820: logged on, but the status monitor did not start: ribbon questions go "
                "unanswered\n");
  std::fflush(stdout);
}

LogonSession::~LogonSession() {
  if (!monitor_) return;
  SendPipeMessage(kExitStatusMessage, WantReply::No);
  if (WaitForSingleObject(monitor_.Get(), kMonitorWaitMs) != WAIT_OBJECT_0)
    std::printf("v820: the status monitor did not end\n");
}

}  // namespace v820
