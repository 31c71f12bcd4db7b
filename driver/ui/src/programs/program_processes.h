// The programs beside the driver that a page starts for its printer (the firmware updater, the
// printer utility): one per plug-in process and program, watched until it ends, ended with the
// page whose click started it.
#pragma once

#include <windows.h>

#include "unique_handle.h"

#include <atomic>
#include <map>
#include <mutex>

// A program a page starts: its file in the driver folder, its window "<printer><TitleSuffix>",
// how often its watcher looks whether it has ended.
struct PageProgram {
  const WCHAR* FileName;
  const WCHAR* TitleSuffix;
  DWORD WatchIntervalMs;
};

// The started programs by key. One lock guards every use; the watcher closes the handles under
// it, so a handle taken under the lock stays valid until the lock is given up.
class ProgramProcessMap {
 public:
  struct Entry {
    UniqueKernelHandle Process;
    UniqueThread Thread;
    DWORD StartedBy;  // the thread whose click started it
  };

  bool Contains(DWORD key);
  // The program started as `started` takes the key's entry, which owns its handles from then
  // on. False when the key has an entry already: the handles are closed.
  bool Insert(DWORD key, const PROCESS_INFORMATION& started, DWORD startedBy);
  // Waits up to `ms` for the key's program to end; once it has, closes its handles and erases
  // the entry. False when the key has no entry (any more).
  bool WatchOnce(DWORD key, DWORD ms);
  // Terminates the key's program (exit code 0) when the thread `startedBy` started it and
  // waits until it has ended; the entry stays for its watcher to erase. False when the key has
  // no such entry.
  bool Terminate(DWORD key, DWORD startedBy);
  // Held by a click from its look-up to its insert, so that clicks of two sheets at one moment
  // start one program.
  std::mutex& StartLock() { return starting_; }

 private:
  std::mutex starting_;
  std::mutex lock_;
  std::map<DWORD, Entry> entries_;
};

// What a click that starts a program did.
enum class ProgramClick { Started, Fronted, AlreadyRunning, NotStarted };

// One program's processes in this plug-in process. `Key` is the key of every start, insert and
// lookup: the id of the thread that first started the program here; 0 until then. Lives as
// long as the process (its watchers read it).
struct PageProgramProcesses {
  const PageProgram& Program;
  ProgramProcessMap& (*Map)();  // made at the first start
  std::atomic<DWORD>& Key;
};

// Starts the program for `printerName` from `driverFolder` (with its trailing backslash), or,
// while it runs, brings its window to the front. The command line is the program's quoted
// path, a blank and the printer name, at most 259 characters; one that would not fit starts
// nothing. The program is named by its full path and inherits no handle.
ProgramClick StartOrFrontProgram(const PageProgramProcesses& processes, const WCHAR* driverFolder,
                                 const WCHAR* printerName);

// Ends the program that a click on the calling thread started, when it still runs.
void EndProgram(const PageProgramProcesses& processes);
