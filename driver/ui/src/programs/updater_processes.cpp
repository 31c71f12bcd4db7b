#include "updater_processes.h"

namespace {

constexpr PageProgram kUpdater = {TEXT("TLV820 FWUpdate.exe"), TEXT("_FW Update"), 100};

const PageProgramProcesses& Updater() {
  static const PageProgramProcesses processes{kUpdater, &UpdaterProcesses, UpdaterKey};
  return processes;
}

}  // namespace

UpdaterProcessMap& UpdaterProcesses() {
  // Never destroyed: a watcher may still poll it while the process ends.
  static UpdaterProcessMap* map = new UpdaterProcessMap;
  return *map;
}

std::atomic<DWORD> UpdaterKey{0};

UpdaterClick StartOrFrontUpdater(const WCHAR* driverFolder, const WCHAR* printerName) {
  return StartOrFrontProgram(Updater(), driverFolder, printerName);
}

void EndUpdater() { EndProgram(Updater()); }
