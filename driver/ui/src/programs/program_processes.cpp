/*
 * Starts a program once per key and follows it until it ends. A click fixes the key, then looks it
 * up under the start lock and either fronts the running program's window or creates the process,
 * stores its handles in the map and starts a watcher thread. The watcher polls the map and erases
 * the entry once the process has ended. EndProgram only terminates the process and leaves the
 * entry to that watcher.
 */
#include "program_processes.h"


#include <iterator>
#include <utility>
#include <strsafe.h>

namespace {

// The command line with its NUL.
constexpr size_t kCommandLineChars = 260;

DWORD WINAPI WatcherThread(LPVOID param) {
  const auto* processes = static_cast<const PageProgramProcesses*>(param);
  const DWORD key = processes->Key.load();
  while (processes->Map().WatchOnce(key, processes->Program.WatchIntervalMs)) {
  }
  return 0;
}

}  // namespace

bool ProgramProcessMap::Contains(DWORD key) {
  std::lock_guard guard(lock_);
  return entries_.count(key) != 0;
}

bool ProgramProcessMap::Insert(DWORD key, const PROCESS_INFORMATION& started, DWORD startedBy) {
  // Built before the lock is taken, so a refused entry closes its handles after the lock is given
  // up.
  Entry entry{UniqueKernelHandle(started.hProcess), UniqueThread(started.hThread), startedBy};
  std::lock_guard guard(lock_);
  return entries_.try_emplace(key, std::move(entry)).second;
}

bool ProgramProcessMap::WatchOnce(DWORD key, DWORD ms) {
  HANDLE process = nullptr;
  {
    std::lock_guard guard(lock_);
    auto found = entries_.find(key);
    if (found == entries_.end()) return false;
    process = found->second.Process.Get();
  }
  // Only this key's watcher closes the handle, so it outlives the wait.
  if (WaitForSingleObject(process, ms) == WAIT_TIMEOUT) return true;
  std::lock_guard guard(lock_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  entries_.erase(found);
  return false;
}

bool ProgramProcessMap::Terminate(DWORD key, DWORD startedBy) {
  std::lock_guard guard(lock_);
  auto found = entries_.find(key);
  if (found == entries_.end() || found->second.StartedBy != startedBy) return false;
  TerminateProcess(found->second.Process.Get(), 0);
  // Waiting under the lock keeps the watcher from erasing the entry and closing this handle
  // meanwhile.
  WaitForSingleObject(found->second.Process.Get(), INFINITE);
  return true;
}

ProgramClick StartOrFrontProgram(const PageProgramProcesses& processes, const WCHAR* driverFolder,
                                 const WCHAR* printerName) {
  DWORD unset = 0;
  // Only the first click sets the key; later ones keep it, whatever their thread. If thread 100
  // set it and thread 200 starts the program later, the entry has key 100 and StartedBy 200.
  processes.Key.compare_exchange_strong(unset, GetCurrentThreadId());
  const DWORD key = processes.Key;

  WCHAR program[MAX_PATH] = {};
  WCHAR commandLine[kCommandLineChars] = {};
  if (FAILED(StringCchPrintfW(program, MAX_PATH, TEXT("%s%s"), driverFolder,
                              processes.Program.FileName)) ||
      FAILED(StringCchPrintfW(commandLine, kCommandLineChars, TEXT("\"%s\" %s"), program,
                              printerName)))
    return ProgramClick::NotStarted;

  // A lock of its own, because Contains and Insert each take the map's other, non-recursive lock.
  std::lock_guard starting(processes.Map().StartLock());
  if (processes.Map().Contains(key)) {
    WCHAR title[kCommandLineChars + 16] = {};
    StringCchPrintfW(title, std::size(title), TEXT("%s%s"), printerName,
                     processes.Program.TitleSuffix);
    HWND window = FindWindowW(nullptr, title);
    if (!window) return ProgramClick::AlreadyRunning;
    SetForegroundWindow(window);
    return ProgramClick::Fronted;
  }

  // The program by its full path: the printer name on the command line cannot make another
  // program start. Nothing of this process is handed down.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return ProgramClick::NotStarted;
  // The entry must be there before the watcher starts: a watcher that finds none ends at once.
  processes.Map().Insert(key, started, GetCurrentThreadId());
  // The watcher runs on by itself: its handle is not kept.
  const UniqueThread watcher(CreateThread(
      nullptr, 0, WatcherThread, const_cast<PageProgramProcesses*>(&processes), 0, nullptr));
  return ProgramClick::Started;
}

void EndProgram(const PageProgramProcesses& processes) {
  if (const DWORD key = processes.Key) processes.Map().Terminate(key, GetCurrentThreadId());
}
