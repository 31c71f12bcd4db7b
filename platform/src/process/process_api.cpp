// Process handles: exit codes, TerminateProcess, OpenProcess, ExitProcess.
#include "core/exit_hooks.h"
#include "process/command_line.h"
#include "process/process_object.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>
#include <winplat/process.h>
#include <winplat/files.h>
#include <winplat/registry.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace winplat::process {
namespace {

// Callers test for this handle before ProcessOf, so the process's own handle needs neither a table
// entry nor an access check.
bool IsCurrentProcess(HANDLE handle) {
  return handle == GetCurrentProcess();
}

// Thread handles share the ProcessHandle type, as CreateProcessW's hThread does, so the type alone
// is not enough: IsThread sorts them out.
std::shared_ptr<ProcessHandle> ProcessOf(HANDLE handle) {
  std::shared_ptr<ProcessHandle> process = LookupHandleAs<ProcessHandle>(handle);
  if (!process || process->IsThread()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return process;
}

}  // namespace
}  // namespace winplat::process

using namespace winplat;
using namespace winplat::process;

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsCurrentProcess(handle)) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  std::shared_ptr<ProcessHandle> process = ProcessOf(handle);
  if (!process) return FALSE;
  if (!process->Allows(PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *exitCode = process->Record().ExitCode();
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
  // ExitProcess ends in _exit and does not return, so the lookup below is for other processes
  // only.
  if (IsCurrentProcess(handle)) ExitProcess(exitCode);
  std::shared_ptr<ProcessHandle> process = ProcessOf(handle);
  if (!process) return FALSE;
  if (!process->Allows(PROCESS_TERMINATE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return process->Record().Terminate(exitCode);
}

// Returns 0 on failure, with the last error set by ProcessOf.
DWORD GetProcessId(HANDLE handle) {
  if (IsCurrentProcess(handle)) return GetCurrentProcessId();
  std::shared_ptr<ProcessHandle> process = ProcessOf(handle);
  return process ? static_cast<DWORD>(process->Record().Pid()) : 0;
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
  const pid_t pid = static_cast<pid_t>(processId);
  // Ids above the range of a signed pid_t turn negative in the cast and are refused here along
  // with 0.
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A known record is used first because a child's record holds its exit report and can give the
  // real exit code, while one made by Other records 0 at the end.
  std::shared_ptr<ProcessRecord> record = KnownProcess(pid);
  if (!record) {
    struct stat st;
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // Only processes of the same effective user may be opened, unless this one runs as root.
    if (st.st_uid != ::geteuid() && ::geteuid() != 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    const long pidfd = ::syscall(SYS_pidfd_open, pid, 0);
    if (pidfd < 0) {
      // The process may have ended since the stat above; that counts as an unknown id, as there.
      SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    record = ProcessRecord::Other(pid, static_cast<int>(pidfd));
    RememberProcess(record);
  }
  DWORD access = desiredAccess;
  // Either bit asks for everything; otherwise the handle keeps exactly the rights requested, for
  // Allows to check later.
  if (access & (MAXIMUM_ALLOWED | GENERIC_ALL)) access = PROCESS_ALL_ACCESS;
  return InsertHandle(std::make_shared<ProcessHandle>(record, false, access));
}

// Flushes the C streams both before and after the hooks, since a hook may write output of its own
// and _exit flushes nothing. _exit also skips atexit handlers and static destructors, so work
// needed at exit belongs in a hook.
void ExitProcess(UINT exitCode) {
  std::fflush(nullptr);
  RunExitHooks();
  std::fflush(nullptr);
  // The parent learns the whole code from the report; the host status holds its low byte.
  if (const int report = ExitReportFd(); report >= 0) {
    // Exactly four bytes, the size the parent's watcher expects. With exit code 259 the report
    // says 259, while the host status keeps only 3.
    const uint32_t code = exitCode;
    [[maybe_unused]] ssize_t written = ::write(report, &code, sizeof code);
  }
  ::_exit(static_cast<int>(exitCode & 0xFF));
}
