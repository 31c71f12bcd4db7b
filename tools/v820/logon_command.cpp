// v820 logon: starts each program named under HKLM\...\CurrentVersion\Run, without arguments,
// on the machine given by --root (else the V820_ROOT the program was started with), and
// prints what it started. The programs go on running after the command ends, as after a
// sign-in; a machine whose status monitor already runs is logged on already.
#include <windows.h>

#include <winplat_testing/logon.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command_output.h"
#include "commands.h"
#include "logon_session.h"
#include "machine.h"
#include "status_monitor_services.h"
#include "unique_handle.h"

namespace v820 {
namespace {

std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "the program is not on the machine";
    case ERROR_PATH_NOT_FOUND:
      return "its folder is not on the machine";
    case ERROR_ACCESS_DENIED:
      return "the program may not be run";
    case ERROR_BAD_EXE_FORMAT:
      return "the file is no program";
    default:
      return "error " + std::to_string(error);
  }
}

bool Runs(HANDLE process) {
  return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

}  // namespace

int LogonCommand(const LogonOptions& options) {
  std::filesystem::path root = options.root.empty() ? StartedWithMachine() : options.root;
  if (root.empty()) {
    std::fprintf(stderr,
                 "v820: logon needs the machine to log on to: v820 logon --root DIR, with the "
                 "folder given to v820 install --root DIR\n");
    return 2;
  }
  std::string error;
  CommandMachine machine;
  if (!CheckRoot(root, Named::Installed, error) || !machine.Make(root, Named::Installed, error))
    return Fail(error);
  root = machine.Root();
  if (StatusMonitorRuns()) {
    std::printf(
        "v820: the status monitor already runs on %s: the machine is logged on "
        "(statussend --root %s ExitStatus ends the monitor)\n",
        root.c_str(), root.c_str());
    return 0;
  }

  int failed = 0;
  bool monitor = false;
  const auto started = winplat::testing::LogOn();
  if (started.empty())
    std::printf("v820: the Run key names no program (v820 install --root %s registers the "
                "status monitor)\n",
                root.c_str());
  // The monitor serves its pipe before the command ends, so that a sender can reach it.
  for (const winplat::testing::LoggedOnProgram& program : started) {
    if (program.process && program.valueName == kStatusMonitorRunValue) {
      monitor = WaitForStatusMonitor(program.process);
      if (!monitor) {
        ++failed;
        std::printf("v820: the status monitor does not serve its pipe\n");
      }
    }
  }
  // A program is said to be started only while it runs: one that ended at once did not start.
  for (const winplat::testing::LoggedOnProgram& program : started) {
    const UniqueKernelHandle process(program.process);
    const std::string name = Utf8(program.valueName) + ": " + Utf8(program.program);
    if (!program.process) {
      ++failed;
      std::printf("v820: not started %s (%s)\n", name.c_str(), ErrorText(program.error).c_str());
      continue;
    }
    if (Runs(program.process)) {
      std::printf("v820: started %s (process %lu)\n", name.c_str(),
                  static_cast<unsigned long>(program.processId));
    } else {
      ++failed;
      DWORD code = 0;
      GetExitCodeProcess(program.process, &code);
      std::printf("v820: %s ended as it started (exit code %lu)\n", name.c_str(),
                  static_cast<unsigned long>(code));
    }
  }
  if (monitor)
    std::printf("v820: the status monitor runs until statussend --root %s ExitStatus\n",
                root.c_str());
  return failed ? 1 : 0;
}

}  // namespace v820
