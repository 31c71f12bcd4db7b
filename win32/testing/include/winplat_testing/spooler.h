// The Windows form of the test API's spooler: a printer on a file port, through the real
// winspool. Its driver is Wine's PostScript driver file, which never sees the job: the data goes
// to the port as written (RAW). winspool.h comes first: its UNICODE name AddPrinter is this
// header's AddPrinter too, as it is for the tests that include both.
#pragma once

#include <windows.h>
#include <winspool.h>
#include <wide_string.h>

#include <cstdint>
#include <vector>

namespace winplat::testing {

struct PrinterSpec {
  WideString name = TEXT("V820");
  WideString driver = TEXT("V820");
};

// Adds the printer, or keeps the one of that name, with its port file emptied. The port is a
// file of the user's temporary folder named after the printer. Under Wine, whose
// DeletePrinterKeyW ends the process, that call does from then on what Windows does.
void AddPrinter(const PrinterSpec& spec);

// What reached the printer's port.
std::vector<uint8_t> PrinterOutput(const WideString& name);

}  // namespace winplat::testing
