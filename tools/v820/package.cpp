#include "package.h"

#include <windows.h>

#include <fstream>

#include "status_monitor_services.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

constexpr const char* kPrintFiles[] = {"TLV820.dll", "TLV820FM.dll", "TLV820CL.dll",
                                       "TLV820CMS.dat", "pn820cl.dll"};
constexpr const char* kUiFiles[] = {"TLV820UI.dll", "TLV820RC.dll", "TLV820 UtilityTool.exe"};
constexpr char kMonitorFile[] = "TLV820SM.exe";
constexpr char16_t kMonitorPath[] = u"C:\\Windows\\System32\\TLV820SM.exe";
constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The driver's version, read by the plug-in's version dialog.
constexpr char kDriverIni[] = "[pVersion]\r\nDriverVer=1.0.0.0\r\n";

fs::path Deliverables() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path SystemDirectory(const fs::path& root) { return root / "c/Windows/System32"; }
fs::path DriverFolder(const fs::path& root) {
  return SystemDirectory(root) / "spool/drivers/x64/3";
}

bool CopyInto(const fs::path& to, const char* file, std::string& error) {
  const fs::path from = Deliverables() / file;
  std::error_code ec;
  fs::create_directories(to, ec);
  if (!ec) fs::copy_file(from, to / file, fs::copy_options::overwrite_existing, ec);
  if (!ec) return true;
  error = "cannot install " + from.string() + ": " + ec.message();
  return false;
}

}  // namespace

bool InstallStatusTexts(const fs::path& root, std::string& error) {
  return CopyInto(SystemDirectory(root), kStatusTextFile, error);
}

bool InstallForPrinting(const fs::path& root, std::string& error) {
  for (const char* file : kPrintFiles)
    if (!CopyInto(DriverFolder(root), file, error)) return false;
  return CopyInto(SystemDirectory(root), kMonitorFile, error) && InstallStatusTexts(root, error);
}

bool InstallPackage(const fs::path& root, std::string& error) {
  if (!InstallForPrinting(root, error)) return false;
  for (const char* file : kUiFiles)
    if (!CopyInto(DriverFolder(root), file, error)) return false;
  if (!CopyInto(SystemDirectory(root), "COMPSTUI.DLL", error)) return false;
  const fs::path ini = DriverFolder(root) / "TLV820.ini";
  std::ofstream out(ini, std::ios::binary | std::ios::trunc);
  out << kDriverIni;
  if (out.flush()) return true;
  error = "cannot write " + ini.string();
  return false;
}

bool RegisterStatusMonitor(std::string& error) {
  HKEY key = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, kRunKey, &key) != ERROR_SUCCESS) {
    error = "cannot write the Run key";
    return false;
  }
  const std::u16string value = kMonitorPath;
  const LSTATUS written =
      RegSetValueExW(key, kStatusMonitorRunValue, 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  if (written != ERROR_SUCCESS) error = "cannot write the Run value \"TLV820\"";
  return written == ERROR_SUCCESS;
}

}  // namespace v820
