// The printer utility "TLV820 UtilityTool.exe" beside the driver: one per plug-in process,
// started by the Maintenance page for its printer, watched every 500 ms until it ends, ended
// with the page.
#pragma once

#include "program_processes.h"

using UtilityProcessMap = ProgramProcessMap;
using UtilityClick = ProgramClick;

UtilityProcessMap& UtilityProcesses();
// The key of every start, insert and lookup (see PageProgramProcesses).
extern std::atomic<DWORD> UtilityKey;

// Starts the utility for the printer, or brings its window "<printerName>_UtilityTool" to the
// front while it runs.
UtilityClick StartPrinterUtility(const WCHAR* driverFolder, const WCHAR* printerName);
// Ends the utility that a click on the calling thread started, when it still runs.
void EndPrinterUtility();
