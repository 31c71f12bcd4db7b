// v820 install: the package into the machine's driver folder and system directory, then the
// install event of the UI plug-in (the status monitor's Run value and the port monitor).
#include "install_command.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machine.h"
#include "package.h"
#include "printer_core/printer_ui.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kUiPlugin[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820UI.dll";

std::string Utf8(const WCHAR* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();
  return out;
}

// What the install event left: the status monitor's Run value and the installed monitors.
void ReportInstallEvent() {
  HKEY run = nullptr;
  WCHAR path[MAX_PATH + 1] = {};
  DWORD size = sizeof(path) - sizeof(WCHAR);
  DWORD type = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                    KEY_READ, &run) == ERROR_SUCCESS &&
      RegQueryValueExW(run, u"TLV820", nullptr, &type, reinterpret_cast<LPBYTE>(path), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ)
    std::printf("v820: the status monitor starts at logon: %s\n", Utf8(path).c_str());
  else
    std::printf("v820: no status monitor is registered for the logon\n");
  if (run != nullptr) RegCloseKey(run);

  DWORD needed = 0;
  DWORD count = 0;
  EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> monitors(needed);
  if (needed != 0 && EnumMonitorsW(nullptr, 1, monitors.data(), needed, &needed, &count))
    for (DWORD i = 0; i < count; ++i)
      std::printf("v820: port monitor \"%s\"\n",
                  Utf8(reinterpret_cast<const MONITOR_INFO_1W*>(monitors.data())[i].pName).c_str());
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "v820: %s\n", message.c_str());
  return 1;
}

}  // namespace

int InstallCommand(int argc, char** argv) {
  fs::path root;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: v820 install --root DIR\n");
      return 2;
    }
  }
  if (root.empty()) root = v820::StartedWithMachine();
  if (root.empty()) {
    std::fprintf(stderr,
                 "v820: install needs the folder of the machine to install on, which it keeps: "
                 "v820 install --root DIR\n");
    return 2;
  }
  v820::CommandMachine machine;
  std::string error;
  if (!machine.Make(root, v820::Named::Any, error) || !v820::InstallPackage(machine.Root(), error))
    return Fail(error);
  std::printf("v820: the package is in the driver folder of %s\n", machine.Root().c_str());
  std::printf("v820: the status texts are in C:\\Windows\\System32\\%s\n", v820::kStatusTextFile);
  std::unique_ptr<printer_core::UiDriver> driver =
      printer_core::UiDriver::Load(kUiPlugin, &error);
  if (!driver) return Fail(error);
  if (FAILED(printer_core::RunDriverEvent(*driver, DRIVER_EVENT_INITIALIZE)))
    return Fail("the install event failed");
  std::printf("v820: the install event ran\n");
  ReportInstallEvent();
  return 0;
}
