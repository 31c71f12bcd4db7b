// v820 install: the package into the machine's driver folder and system directory, then the
// install event of the UI plug-in (the status monitor's Run value and the port monitor).
#include <windows.h>
#include <winspool.h>
#include <winddiui.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command_output.h"
#include "commands.h"
#include "machine.h"
#include "package.h"
#include "printer_core/printer_ui.h"
#include "status_monitor_services.h"
#include "unique_handle.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

constexpr char16_t kUiPlugin[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820UI.dll";

// What the install event left: the status monitor's Run value and the installed monitors.
void ReportInstallEvent() {
  UniqueRegistryKey run;
  WCHAR path[MAX_PATH + 1] = {};
  // The byte count leaves out the last of the 261 units, so a value of up to 260 units (520 bytes)
  // fits, and the zeroed last unit still ends a text stored without its null.
  DWORD size = sizeof(path) - sizeof(WCHAR);
  DWORD type = 0;
  // The conditions run in order, so `type` is looked at only once both calls succeeded. A missing
  // key, a missing value, a longer text and a type other than REG_SZ lead to the same second
  // message.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                    KEY_READ, run.Put()) == ERROR_SUCCESS &&
      RegQueryValueExW(run.Get(), kStatusMonitorRunValue, nullptr, &type,
                       reinterpret_cast<LPBYTE>(path), &size) == ERROR_SUCCESS &&
      type == REG_SZ)
    std::printf("v820: the status monitor starts at logon: %s\n", Utf8(path).c_str());
  else
    std::printf("v820: no status monitor is registered for the logon\n");
  run.Reset();

  DWORD needed = 0;
  DWORD count = 0;
  // Without a buffer the first call only tells the bytes needed; zero skips the second call. The
  // records and the texts their pName points to both lie in `monitors`, which must stay unchanged
  // through the loop.
  EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> monitors(needed);
  if (needed != 0 && EnumMonitorsW(nullptr, 1, monitors.data(), needed, &needed, &count))
    for (DWORD i = 0; i < count; ++i)
      std::printf("v820: port monitor \"%s\"\n",
                  Utf8(reinterpret_cast<const MONITOR_INFO_1W*>(monitors.data())[i].pName).c_str());
}

}  // namespace

int InstallCommand(const InstallOptions& options) {
  const fs::path root = options.root.empty() ? StartedWithMachine() : options.root;
  if (root.empty()) {
    std::fprintf(stderr,
                 "v820: install needs the folder of the machine to install on, which it keeps: "
                 "v820 install --root DIR\n");
    return 2;
  }
  CommandMachine machine;
  std::string error;
  // CheckRoot turns down a file before Make creates folders. Make then takes the lock and sets
  // V820_ROOT, so the steps below must follow it.
  if (!CheckRoot(root, Named::Any, error) || !machine.Make(root, Named::Any, error))
    return Fail(error);
  SayMachine(machine.Root());
  if (!InstallPackage(machine.Root(), error)) return Fail(error);
  std::printf("v820: the package is in the driver folder of %s\n", machine.Root().c_str());
  std::printf("v820: the status texts are in C:\\Windows\\System32\\%s\n",
              Utf8(kStatusTextFile).c_str());
  // Declared after `machine`, the driver is destroyed first, while the machine's lock is still
  // held.
  std::unique_ptr<printer_core::UiDriver> driver =
      printer_core::UiDriver::Load(kUiPlugin, &error);
  if (!driver) return Fail(error);
  if (FAILED(printer_core::RunDriverEvent(*driver, DRIVER_EVENT_INITIALIZE)))
    return Fail("the install event failed");
  std::printf("v820: the install event ran\n");
  ReportInstallEvent();
  return 0;
}

}  // namespace v820
