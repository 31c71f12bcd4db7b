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
  // The stand-in's port name, kept so that a spec reads the same for both; here the port is
  // always the printer's own file.
  WideString port = TEXT("USB001");
  WideString driver = TEXT("V820");
  uint32_t attributes = PRINTER_ATTRIBUTE_LOCAL;
};

// Adds the printer, or keeps the one of that name, with its port file emptied and its writes
// no longer failed. The port is a file of the Windows folder's Temp named after the printer.
// The test's modules' calls to winspool's StartDocPrinterW, WritePrinter, EndDocPrinter and
// ClosePrinter pass through this fixture from then on, which watches the jobs and fails writes
// as asked. Under Wine, whose DeletePrinterKeyW ends the process, that call does what Windows
// does.
void AddPrinter(const PrinterSpec& spec);

// Every byte written to the printer, all jobs in order: the port file's, which the spooler
// fills as a job ends, then the bytes that its jobs still open have written.
std::vector<uint8_t> PrinterOutput(const WideString& name);

// From now on WritePrinter fails (ERROR_WRITE_FAULT, nothing written) when a job of this
// printer would grow past the given size. UINT64_MAX lifts the fault.
void FailWritePrinter(const WideString& name, uint64_t afterBytes);

}  // namespace winplat::testing
