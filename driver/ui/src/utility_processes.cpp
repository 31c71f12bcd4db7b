/*
 * Starts the printer utility for a click and tracks it until it ends. StartPrinterUtility builds
 * the path and command line, then checks the map: with an entry it looks for the utility's window,
 * without one it creates the process, inserts it and sets a watcher thread on it. That thread
 * alone closes the handles of an inserted process and erases its entry, which makes room for the
 * next start. EndPrinterUtility only terminates, and only for the thread that made the start.
 */
#include "utility_processes.h"

#include <strsafe.h>

#include <iterator>

#include "utility_services.h"

namespace {

// The command line with its NUL.
constexpr size_t kCommandLineChars = 260;
constexpr DWORD kWatchIntervalMs = 500;

// Gives up both handles that CreateProcessW returned. This does not end the process; the caller
// erases the entry next, under the same lock, so no one finds the closed handles.
void CloseEntry(const UtilityProcessMap::Entry& entry) {
  CloseHandle(entry.Started.hProcess);
  CloseHandle(entry.Started.hThread);
}

}  // namespace

bool UtilityProcessMap::Contains(DWORD key) {
  std::lock_guard guard(lock_);
  return entries_.count(key) != 0;
}

bool UtilityProcessMap::Insert(DWORD key, const PROCESS_INFORMATION& started, DWORD startedBy) {
  std::lock_guard guard(lock_);
  return entries_.emplace(key, Entry{started, startedBy}).second;
}

bool UtilityProcessMap::WatchOnce(DWORD key, DWORD ms) {
  HANDLE process = nullptr;
  {
    std::lock_guard guard(lock_);
    auto found = entries_.find(key);
    if (found == entries_.end()) return false;
    process = found->second.Started.hProcess;
  }
  // Only this key's watcher closes the handle, so it outlives the wait.
  if (WaitForSingleObject(process, ms) == WAIT_TIMEOUT) return true;
  std::lock_guard guard(lock_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  CloseEntry(found->second);
  entries_.erase(found);
  return false;
}

bool UtilityProcessMap::Terminate(DWORD key, DWORD startedBy) {
  std::lock_guard guard(lock_);
  auto found = entries_.find(key);
  // An entry made by another thread is treated like a missing one, so the utility keeps running.
  if (found == entries_.end() || found->second.StartedBy != startedBy) return false;
  TerminateProcess(found->second.Started.hProcess, 0);
  // The lock stays held until the process has ended. The watcher may wake first, but it has to
  // wait for the lock before it can close the handle.
  WaitForSingleObject(found->second.Started.hProcess, INFINITE);
  return true;
}

UtilityProcessMap& UtilityProcesses() {
  // Never destroyed: a watcher may still poll it while the process ends.
  static UtilityProcessMap* map = new UtilityProcessMap;
  return *map;
}

std::atomic<DWORD> UtilityKey{0};

DWORD WINAPI UtilityWatcherThread(LPVOID keyAddress) {
  // The key is read once, so the whole loop follows one entry.
  const DWORD key = static_cast<const std::atomic<DWORD>*>(keyAddress)->load();
  while (UtilityProcesses().WatchOnce(key, kWatchIntervalMs)) {
  }
  return 0;
}

UtilityClick StartPrinterUtility(const WCHAR* driverFolder, const WCHAR* printerName) {
  DWORD unset = 0;
  // Sets the key only while it is 0, and it is not reset when the utility ends. Later starts reuse
  // it, while StartedBy records the thread of each start.
  UtilityKey.compare_exchange_strong(unset, GetCurrentThreadId());
  const DWORD key = UtilityKey;

  WCHAR program[MAX_PATH] = {};
  WCHAR commandLine[kCommandLineChars] = {};
  // Both strings are built before the map is consulted, so a path or name that is too long gives
  // NotStarted even while a utility runs.
  if (FAILED(StringCchPrintfW(program, MAX_PATH, TEXT("%s%s"), driverFolder, kUtilityProgram)) ||
      FAILED(StringCchPrintfW(commandLine, kCommandLineChars, TEXT("\"%s\" %s"), program,
                              printerName)))
    return UtilityClick::NotStarted;

  if (UtilityProcesses().Contains(key)) {
    WCHAR title[kCommandLineChars + 16] = {};
    StringCchPrintfW(title, std::size(title), TEXT("%s%s"), printerName, kUtilityTitleSuffix);
    HWND window = FindWindowW(nullptr, title);
    // The entry can exist before the window does, for example just after the start, or when the
    // utility runs for a printer of another name.
    if (!window) return UtilityClick::AlreadyRunning;
    SetForegroundWindow(window);
    return UtilityClick::Fronted;
  }

  // The program by its full path: the printer name on the command line cannot make another
  // program start. Nothing of this process is handed down.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return UtilityClick::NotStarted;
  // Contains and Insert take the lock separately, so two threads can both get past the first
  // check; Insert decides which process is kept.
  if (!UtilityProcesses().Insert(key, started, GetCurrentThreadId())) {
    // Another sheet's click started one at the same moment; that one is watched.
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    return UtilityClick::AlreadyRunning;
  }
  HANDLE watcher = CreateThread(nullptr, 0, UtilityWatcherThread, &UtilityKey, 0, nullptr);
  if (watcher) CloseHandle(watcher);
  return UtilityClick::Started;
}

void EndPrinterUtility() {
  // Zero means nothing was ever started here, so there is no entry to look for.
  if (const DWORD key = UtilityKey) UtilityProcesses().Terminate(key, GetCurrentThreadId());
}
