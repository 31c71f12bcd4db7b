// Installation registers the status monitor for logon and adds the TCP/IP port monitor;
// removal ends a running status monitor and deletes what the package left on the machine.
// Every step runs whatever the one before it gave. A path that would not fit its buffer is
// never used cut (it could name another file): that step is skipped as if the file were
// missing.
#include "ui_events.h"

#include "status_monitor_services.h"
#include "status_pipe.h"
#include "system_helpers.h"
#include "unique_handle.h"

#include <shlobj.h>
#include <winspool.h>
#include <winddiui.h>
#include <strsafe.h>

namespace {

constexpr const WCHAR* kRunKey = TEXT("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
constexpr const WCHAR* kPortMonitorName = TEXT("TELVORINE V820 TCP/IP Port Monitor");
constexpr const WCHAR* kPortMonitorDll = TEXT("TLV820tcpportmon.dll");
// The driver's files in the configuration folder begin with the model name.
constexpr const WCHAR* kModelName = TEXT("V820");
constexpr const WCHAR* kConfigSubfolder = TEXT("\\TELVORINE\\Config");
// Time the status monitor gets to end before its program file is deleted.
constexpr DWORD kMonitorExitWaitMs = 2000;
constexpr size_t kConfigFolderChars = 259;

// `name` in the system directory; false when the path does not fit.
bool SystemFile(const WCHAR* name, WCHAR (&path)[MAX_PATH]) {
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  return SUCCEEDED(StringCchCatW(path, MAX_PATH, TEXT("\\"))) &&
         SUCCEEDED(StringCchCatW(path, MAX_PATH, name));
}

void RegisterStatusMonitor() {
  WCHAR path[MAX_PATH] = {};
  if (!SystemFile(kStatusMonitorProgram, path)) return;
  UniqueRegistryKey key;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, kRunKey, key.Put()) != ERROR_SUCCESS) return;
  const DWORD bytes = static_cast<DWORD>((lstrlenW(path) + 1) * sizeof(WCHAR));
  RegSetValueExW(key.Get(), kStatusMonitorRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                 bytes);
}

void InstallPortMonitor() {
  const WCHAR* environment = nullptr;
  switch (GetProcessorArchitecture()) {
    case 0:
      environment = TEXT("Windows NT x86");
      break;
    case 1:
      environment = TEXT("Windows x64");
      break;
    default:
      break;
  }
  MONITOR_INFO_2W info{const_cast<LPWSTR>(kPortMonitorName), const_cast<LPWSTR>(environment),
                       const_cast<LPWSTR>(kPortMonitorDll)};
  // A monitor installed before stays as it is.
  AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

// %PUBLIC%\TELVORINE\Config (the common documents folder before Windows Vista).
bool ConfigFolder(WCHAR (&folder)[MAX_PATH]) {
  if (GetWindowsVersionClass() != 0) {
    DWORD n = GetEnvironmentVariableW(TEXT("PUBLIC"), folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
  } else if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT,
                                     folder))) {
    return false;
  }
  return SUCCEEDED(StringCchCatW(folder, kConfigFolderChars + 1, kConfigSubfolder));
}

// Deletes the folder's files whose names begin with the model name, then the folder itself
// when anything was found (it stays while other files are left in it).
void DeleteConfigFiles() {
  WCHAR folder[MAX_PATH] = {};
  if (!ConfigFolder(folder)) return;
  WCHAR pattern[MAX_PATH] = {};
  if (FAILED(StringCchPrintfW(pattern, MAX_PATH, TEXT("%s\\%s*.*"), folder, kModelName))) return;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!lstrcmpW(found.cFileName, TEXT(".")) || !lstrcmpW(found.cFileName, TEXT(".."))) continue;
    WCHAR file[MAX_PATH] = {};
    if (SUCCEEDED(StringCchPrintfW(file, MAX_PATH, TEXT("%s\\%s"), folder, found.cFileName)))
      DeleteFileW(file);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  RemoveDirectoryW(folder);
}

void UnregisterStatusMonitor() {
  UniqueRegistryKey key;
  if (RegOpenKeyW(HKEY_LOCAL_MACHINE, kRunKey, key.Put()) != ERROR_SUCCESS) return;
  RegDeleteValueW(key.Get(), kStatusMonitorRunValue);
}

void DeleteSystemFile(const WCHAR* name) {
  WCHAR path[MAX_PATH] = {};
  if (SystemFile(name, path)) DeleteFileW(path);
}

}  // namespace

HRESULT HandleDriverEvent(DWORD event, DWORD /*level*/, LPBYTE /*driverInfo*/, LPARAM /*lParam*/) {
  switch (event) {
    case DRIVER_EVENT_INITIALIZE:
      RegisterStatusMonitor();
      InstallPortMonitor();
      break;
    case DRIVER_EVENT_DELETE:
      DeleteConfigFiles();
      UnregisterStatusMonitor();
      SendPipeMessage(kExitStatusMessage, WantReply::No);
      Sleep(kMonitorExitWaitMs);
      DeleteSystemFile(kStatusMonitorProgram);
      DeleteSystemFile(kStatusTextFile);
      break;
    default:
      break;
  }
  return S_OK;
}
