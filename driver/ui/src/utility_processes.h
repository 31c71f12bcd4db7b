// The printer utility "TLV820 UtilityTool.exe" beside the driver: one per plug-in process,
// started by the Maintenance page for its printer, watched until it ends, ended with the page.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>

// The started utilities by key. One lock guards every use; the watcher closes the handles
// under it, so a handle taken under the lock stays valid until the lock is given up.
class UtilityProcessMap {
 public:
  struct Entry {
    PROCESS_INFORMATION Started;
    DWORD StartedBy;  // the thread whose click started it
  };

  bool Contains(DWORD key);
  // False when the key has an entry already (the caller keeps the handles).
  bool Insert(DWORD key, const PROCESS_INFORMATION& started, DWORD startedBy);
  // Waits up to `ms` for the key's utility to end; once it has, closes its handles and erases
  // the entry. False when the key has no entry (any more).
  bool WatchOnce(DWORD key, DWORD ms);
  // Terminates the key's utility (exit code 0) when the thread `startedBy` started it and
  // waits until it has ended; the entry stays for its watcher to erase. False when the key has
  // no such entry.
  bool Terminate(DWORD key, DWORD startedBy);

 private:
  std::mutex lock_;
  std::map<DWORD, Entry> entries_;
};

UtilityProcessMap& UtilityProcesses();

// The key of every start, insert and lookup: the id of the thread that first started the
// utility in this process; 0 until then.
extern std::atomic<DWORD> UtilityKey;

// Watches the utility of the key at `keyAddress` (read once) every 500 ms until it has ended.
DWORD WINAPI UtilityWatcherThread(LPVOID keyAddress);

// What a click on "Printer Setting" did.
enum class UtilityClick { Started, Fronted, AlreadyRunning, NotStarted };

// Starts the utility for `printerName` from `driverFolder` (with its trailing backslash), or,
// while it runs, brings its window "<printerName>_UtilityTool" to the front. The command line
// is the program's quoted path, a blank and the printer name, at most 259 characters; one that
// would not fit starts nothing.
UtilityClick StartPrinterUtility(const WCHAR* driverFolder, const WCHAR* printerName);

// Ends the utility that a click on the calling thread started, when it still runs.
void EndPrinterUtility();
