// The DEVMODE a printer's jobs and sheets start from.
#pragma once

#include <winspool.h>

#include <vector>

namespace printer_core {

// The printer's stored default DEVMODE (the user's, else the printer's), whole; empty when
// none is stored.
std::vector<BYTE> StoredDevMode(HANDLE printer);

}  // namespace printer_core
