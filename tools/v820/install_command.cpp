// v820 install: the package into the machine's driver folder, then the install event of the
// UI plug-in (the status monitor's Run value and the port monitor).
#include "install_command.h"

#include <windows.h>
#include <winspool.h>

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "printer_core/printer_ui.h"

namespace fs = std::filesystem;

namespace v820 {

constexpr char16_t kUiPlugin[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820UI.dll";
// The deliverables beside this program that go into the driver folder.
constexpr const char* kDriverFiles[] = {"TLV820.dll",    "TLV820FM.dll", "TLV820CL.dll",
                                        "TLV820CMS.dat", "pn820cl.dll",  "TLV820UI.dll",
                                        "TLV820RC.dll",  "TLV820 UtilityTool.exe"};
// The driver's version, read by the plug-in's version dialog.
constexpr char kDriverIni[] = "[pVersion]\r\nDriverVer=1.0.0.0\r\n";

namespace {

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

bool Copy(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) error = "cannot install " + from.string() + ": " + ec.message();
  return !ec;
}

}  // namespace

bool InstallPackage(const fs::path& root, std::string& error) {
  const fs::path from = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path system = root / "c/Windows/System32";
  const fs::path drivers = system / "spool/drivers/x64/3";
  std::error_code ec;
  fs::create_directories(drivers, ec);
  if (ec) {
    error = "cannot make the driver folder " + drivers.string() + ": " + ec.message();
    return false;
  }
  for (const char* file : kDriverFiles)
    if (!Copy(from / file, drivers / file, error)) return false;
  // The status monitor the install event registers for the logon.
  for (const char* file : {"COMPSTUI.DLL", "TLV820SM.exe"})
    if (!Copy(from / file, system / file, error)) return false;
  std::ofstream ini(drivers / "TLV820.ini", std::ios::binary | std::ios::trunc);
  ini << kDriverIni;
  if (!ini.flush()) {
    error = "cannot write " + (drivers / "TLV820.ini").string();
    return false;
  }
  return true;
}

bool UseMachine(fs::path root, std::string& error) {
  if (root.empty()) {
    const char* env = std::getenv("V820_ROOT");
    if (env == nullptr || *env == '\0') {
      error = "the command needs a machine: --root DIR or V820_ROOT";
      return false;
    }
    root = env;
  }
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) {
    error = "cannot make the machine folder " + root.string() + ": " + ec.message();
    return false;
  }
  root = fs::absolute(root);
  ::setenv("V820_ROOT", root.c_str(), 1);
  return true;
}

}  // namespace v820

int InstallCommand(int argc, char** argv) {
  fs::path root;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: v820 install [--root DIR]\n");
      return 2;
    }
  }
  std::string error;
  if (!v820::UseMachine(root, error) || !v820::InstallPackage(std::getenv("V820_ROOT"), error)) {
    std::fprintf(stderr, "v820: %s\n", error.c_str());
    return 1;
  }
  std::printf("v820: the package is in the driver folder of %s\n", std::getenv("V820_ROOT"));
  std::unique_ptr<printer_core::UiDriver> driver =
      printer_core::UiDriver::Load(v820::kUiPlugin, &error);
  if (!driver) {
    std::fprintf(stderr, "v820: %s\n", error.c_str());
    return 1;
  }
  if (FAILED(printer_core::RunDriverEvent(*driver, DRIVER_EVENT_INITIALIZE))) {
    std::fprintf(stderr, "v820: the install event failed\n");
    return 1;
  }
  std::printf("v820: the install event ran\n");
  v820::ReportInstallEvent();
  return 0;
}
