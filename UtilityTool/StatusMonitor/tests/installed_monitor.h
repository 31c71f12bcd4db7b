// The status monitor on the tests' machine as the package installs it: the built program in the
// system folder, started at each logon by its Run value.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <winplat_testing/built_files.h>

#include <filesystem>
#include <string>

#include "status_monitor_services.h"
#include "unique_handle.h"

namespace status_monitor_testing {

// The monitor's path on the machine, as its Run value names it.
inline WideString InstalledMonitorPath() {
  return WideString(TEXT("C:\\Windows\\System32\\")) + kStatusMonitorProgram;
}

// Copies the built program `builtName` into the system folder under `machineRoot` as the monitor
// and registers it to start at logon. What failed; empty once it is installed.
inline std::string InstallStatusMonitor(const std::filesystem::path& machineRoot,
                                        const std::string& builtName) {
  namespace fs = std::filesystem;
  const fs::path system = machineRoot / "c" / "Windows" / "System32";
  std::error_code error;
  fs::create_directories(system, error);
  fs::copy_file(winplat::testing::BuiltFile(builtName),
                system / fs::path(WideString(kStatusMonitorProgram)),
                fs::copy_options::overwrite_existing, error);
  if (error) return "the program not copied: " + error.message();
  UniqueRegistryKey run;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
                    run.Put()) != ERROR_SUCCESS)
    return "no Run key";
  const WideString path = InstalledMonitorPath();
  if (RegSetValueExW(run.Get(), kStatusMonitorRunValue, 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(path.c_str()),
                     static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR))) != ERROR_SUCCESS)
    return "no Run value";
  return {};
}

}  // namespace status_monitor_testing
