// The firmware-update program "TLV820 FWUpdate.exe" beside the driver: one per plug-in process,
// started by the Utility page for its printer, watched every 100 ms until it ends, ended with
// the page.
#pragma once

#include "program_processes.h"

using UpdaterProcessMap = ProgramProcessMap;
using UpdaterClick = ProgramClick;

UpdaterProcessMap& UpdaterProcesses();
// The key of every start, insert and lookup (see PageProgramProcesses).
extern std::atomic<DWORD> UpdaterKey;

// Starts the program for the printer, or brings its window "<printerName>_FW Update" to the
// front while it runs.
UpdaterClick StartOrFrontUpdater(const WCHAR* driverFolder, const WCHAR* printerName);
// Ends the program that a click on the calling thread started, when it still runs.
void EndUpdater();
