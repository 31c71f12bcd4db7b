// The logon of the machine's user: the programs named under
// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run started as Windows starts them at sign-in.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winplat::testing {

struct LoggedOnProgram {
  std::u16string valueName;  // the Run value
  std::u16string program;    // the program's Windows path (the value without its quotes)
  HANDLE process = nullptr;  // the caller closes it; null when the start failed
  DWORD processId = 0;
  DWORD error = ERROR_SUCCESS;  // why the start failed
};

// Starts, without arguments, the program of each REG_SZ value of the Run key (a value may be
// a quoted path), in the key's order, as the machine's user, each without a console
// (DETACHED_PROCESS: it holds none of the caller's standard streams). A missing key starts
// nothing.
std::vector<LoggedOnProgram> LogOn();

// Waits up to `timeoutMs` (on the one clock) for the process to end; true when it did, with
// its exit code.
bool WaitForProcessEnd(HANDLE process, DWORD timeoutMs, DWORD* exitCode = nullptr);

}  // namespace winplat::testing
