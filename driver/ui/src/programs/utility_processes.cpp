/*
 * Ties the shared start and end code to the printer utility. Both entry points pass the same
 * record, so a start and the matching end work on one map and one key.
 */
#include "utility_processes.h"

#include "utility_services.h"

namespace {

constexpr PageProgram kUtility = {kUtilityProgram, kUtilityTitleSuffix, 500};

const PageProgramProcesses& Utility() {
  // Holds references to kUtility and UtilityKey, not copies.
  static const PageProgramProcesses processes{kUtility, &UtilityProcesses, UtilityKey};
  return processes;
}

}  // namespace

UtilityProcessMap& UtilityProcesses() {
  // Never destroyed: a watcher may still poll it while the process ends.
  static UtilityProcessMap* map = new UtilityProcessMap;
  return *map;
}

std::atomic<DWORD> UtilityKey{0};

UtilityClick StartPrinterUtility(const WCHAR* driverFolder, const WCHAR* printerName) {
  return StartOrFrontProgram(Utility(), driverFolder, printerName);
}

void EndPrinterUtility() { EndProgram(Utility()); }
