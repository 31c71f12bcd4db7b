/*
 * Starts the firmware update program, keeps its handles in a map under one key and drops them once
 * it has ended. A click runs StartOrFrontUpdater, which settles the key and then either fronts the
 * running program's window or starts the program, inserts its handles and creates a watcher
 * thread. The watcher calls WatchOnce until the entry is gone, after which a click can start the
 * program again. EndUpdater terminates the program but leaves its handles to the watcher.
 */
#include "updater_processes.h"

#include <strsafe.h>

#include <iterator>

namespace {

constexpr const WCHAR* kUpdaterProgram = TEXT("TLV820 FWUpdate.exe");
constexpr const WCHAR* kUpdaterTitleFormat = TEXT("%s_FW Update");
// The command line with its NUL.
constexpr size_t kCommandLineChars = 260;
constexpr DWORD kWatchIntervalMs = 100;

}  // namespace

bool UpdaterProcessMap::Contains(DWORD key) {
  std::lock_guard guard(lock_);
  return entries_.count(key) != 0;
}

bool UpdaterProcessMap::Insert(DWORD key, const PROCESS_INFORMATION& started, DWORD startedBy) {
  std::lock_guard guard(lock_);
  // emplace leaves an existing entry untouched and reports false, so the handles passed in then
  // still belong to the caller.
  return entries_
      .emplace(key, Entry{started.hProcess, started.hThread, started.dwProcessId,
                          started.dwThreadId, startedBy})
      .second;
}

// True tells the watcher to ask again; false ends its loop, either because the program has ended
// or because the key has no entry.
bool UpdaterProcessMap::WatchOnce(DWORD key, DWORD ms) {
  HANDLE process = nullptr;
  {
    std::lock_guard guard(lock_);
    auto found = entries_.find(key);
    if (found == entries_.end()) return false;
    process = found->second.Process;
  }
  // Only this key's watcher closes the handle, so it outlives the wait.
  if (WaitForSingleObject(process, ms) == WAIT_TIMEOUT) return true;
  std::lock_guard guard(lock_);
  // The entry is looked up afresh because the lock was given up during the wait, so the earlier
  // iterator is not relied on.
  auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  CloseHandle(found->second.Process);
  CloseHandle(found->second.Thread);
  entries_.erase(found);
  return false;
}

bool UpdaterProcessMap::Terminate(DWORD key, DWORD startedBy) {
  std::lock_guard guard(lock_);
  auto found = entries_.find(key);
  if (found == entries_.end() || found->second.StartedBy != startedBy) return false;
  TerminateProcess(found->second.Process, 0);
  // TerminateProcess returns before the process is gone, hence the wait. Holding the lock
  // meanwhile keeps the watcher from closing this handle.
  WaitForSingleObject(found->second.Process, INFINITE);
  return true;
}

UpdaterProcessMap& UpdaterProcesses() {
  // Never destroyed: a watcher may still poll it while the process ends.
  static UpdaterProcessMap* map = new UpdaterProcessMap;
  return *map;
}

std::atomic<DWORD> UpdaterKey{0};

DWORD WINAPI UpdaterWatcherThread(LPVOID keyAddress) {
  const DWORD key = static_cast<const std::atomic<DWORD>*>(keyAddress)->load();
  while (UpdaterProcesses().WatchOnce(key, kWatchIntervalMs)) {
  }
  return 0;
}

UpdaterClick StartOrFrontUpdater(const WCHAR* driverFolder, const WCHAR* printerName) {
  DWORD unset = 0;
  // Only the first call replaces 0. If thread 40 clicks first, a later click on thread 52 also
  // uses key 40, so both find the same entry.
  UpdaterKey.compare_exchange_strong(unset, GetCurrentThreadId());
  const DWORD key = UpdaterKey;

  WCHAR program[MAX_PATH] = {};
  WCHAR commandLine[kCommandLineChars] = {};
  if (FAILED(StringCchPrintfW(program, MAX_PATH, TEXT("%s%s"), driverFolder, kUpdaterProgram)) ||
      FAILED(StringCchPrintfW(commandLine, kCommandLineChars, TEXT("\"%s\" %s"), program,
                              printerName)))
    return UpdaterClick::NotStarted;

  if (UpdaterProcesses().Contains(key)) {
    // The name already fitted into the 260-character command line, so the ten characters of "_FW
    // Update" fit into the extra 16.
    WCHAR title[kCommandLineChars + 16] = {};
    StringCchPrintfW(title, std::size(title), kUpdaterTitleFormat, printerName);
    HWND window = FindWindowW(nullptr, title);
    if (!window) return UpdaterClick::AlreadyRunning;
    SetForegroundWindow(window);
    return UpdaterClick::Fronted;
  }

  // The program by its full path: the printer name on the command line cannot make another
  // program start. Nothing of this process is handed down.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return UpdaterClick::NotStarted;
  if (!UpdaterProcesses().Insert(key, started, GetCurrentThreadId())) {
    // Another sheet's click started one at the same moment; that one is watched.
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    return UpdaterClick::AlreadyRunning;
  }
  HANDLE watcher = CreateThread(nullptr, 0, UpdaterWatcherThread, &UpdaterKey, 0, nullptr);
  // Closing the handle does not stop the thread. The key it reads is a global, so its address
  // outlives this call.
  if (watcher) CloseHandle(watcher);
  return UpdaterClick::Started;
}

void EndUpdater() {
  // Key 0 means that no click has happened yet. StartedBy is compared with the calling thread, so
  // a page closing on another thread leaves the program running.
  if (const DWORD key = UpdaterKey) UpdaterProcesses().Terminate(key, GetCurrentThreadId());
}
